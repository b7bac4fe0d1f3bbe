#!/usr/bin/env bash
# Byte-for-byte check of two builds of dtarvune: both convert the same
# generated logs, in every reader and writer pair, and every output file
# must be identical. Used to show that a speed change alters no output.
#
# usage: bench/compare_outputs.sh reference-dtarvune build-dir [QSOs]
#   reference-dtarvune  the program before the change
#   build-dir           a build with -DTARVUNE_BENCH=ON (its dtarvune is compared)
# Environment: WORK (work directory, default: a new one, removed at the end).
set -euo pipefail
# ADIF outputs carry the time they were made: one fixed time for both builds.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1000000000}

reference=$(realpath "$1")
build=$(cd "$2" && pwd)
count=${3:-20000}
candidate=$build/dtarvune
bench=$build/bench/tarvune_bench

if [[ -n ${WORK:-} ]]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/tarvune-compare.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi

outputs=(bin adi cab cbr log dbf dat sdf adx csv tsv json)
compared=0
differ=0
for contest in cqww ss; do
  dir=$work/$contest
  suffix=""
  option="-cCQWW"
  if [[ $contest == ss ]]; then suffix=":ss"; option="-cSS"; fi
  "$bench" --generate="$dir:$count$suffix" >/dev/null
  mkdir -p "$dir/a" "$dir/b"
  for input in $(cd "$dir" && ls in-* | sort); do
    opts=$option
    [[ $input == in-wrtc.log ]] && opts=""
    # The dBase table once more with every option it has, the SD file with a comment.
    for ext in "${outputs[@]}" dbf-options sdf-comment; do
      extra=""
      case $ext in
        dbf-options) ext=dbf; extra="-qsonum -freq -bNumeric -tApproach"; out=${input%.*}-options.$ext ;;
        sdf-comment) ext=sdf; extra='-n "Bench comment"'; out=${input%.*}-comment.$ext ;;
        *) out=${input%.*}-to.$ext ;;
      esac
      rm -f "$dir/a/$out" "$dir/b/$out"
      (cd "$dir" && eval "\"\$reference\" \"\$input\" \"a/\$out\" $opts $extra" >"$dir/a/$out.txt" 2>&1) || true
      (cd "$dir" && eval "\"\$candidate\" \"\$input\" \"b/\$out\" $opts $extra" >"$dir/b/$out.txt" 2>&1) || true
      sed -i "s#a/$out#OUT#g" "$dir/a/$out.txt"
      sed -i "s#b/$out#OUT#g" "$dir/b/$out.txt"
      if [[ ! -e $dir/a/$out && ! -e $dir/b/$out ]] && cmp -s "$dir/a/$out.txt" "$dir/b/$out.txt"; then
        continue  # neither build has this pair
      fi
      compared=$((compared + 1))
      if ! cmp -s "$dir/a/$out" "$dir/b/$out" || ! cmp -s "$dir/a/$out.txt" "$dir/b/$out.txt"; then
        echo "DIFFERENT: $contest $input -> $ext"
        differ=$((differ + 1))
      fi
    done
  done
done
echo "$compared conversions compared, $differ different"
[[ $differ -eq 0 ]]
