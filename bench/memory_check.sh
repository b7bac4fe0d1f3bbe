#!/usr/bin/env bash
# Peak resident memory of dtarvune converting a 1,000,000-QSO log against a
# 1,000-QSO log, for every reader and writer pair the build has. A converter
# that streams holds one QSO at a time, so the two peaks should differ by no
# more than the limit (2 MB by default).
#
# usage: bench/memory_check.sh [build-dir] [small-QSOs] [large-QSOs]
#   build-dir   a build configured with -DTARVUNE_BENCH=ON (default: build)
# Environment: LIMIT_KB (default 2048), WORK (work directory, default: a new
# one under ${TMPDIR:-/tmp}, removed at the end), CONTEST (cqww or ss).
set -euo pipefail

build=${1:-build}
small=${2:-1000}
large=${3:-1000000}
limit_kb=${LIMIT_KB:-2048}
contest=${CONTEST:-cqww}

dtarvune=$(cd "$build" && pwd)/dtarvune
bench=$(cd "$build" && pwd)/bench/tarvune_bench
for program in "$dtarvune" "$bench"; do
  [[ -x $program ]] || { echo "missing $program (build with -DTARVUNE_BENCH=ON)" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (GNU time)" >&2; exit 2; }

if [[ -n ${WORK:-} ]]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/tarvune-memory.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi

suffix=""
option="-cCQWW"
if [[ $contest == ss ]]; then
  suffix=":ss"
  option="-cSS"
fi

echo "generating logs of $small and $large QSOs in $work" >&2
"$bench" --generate="$work/small:$small$suffix" >/dev/null
"$bench" --generate="$work/large:$large$suffix" >/dev/null

# Peak resident set in KB of one conversion, or a word telling why there is none.
peak_kb() {
  local dir=$1 in=$2 out=$3 opts=$4 status
  rm -f "$dir/$out"
  set +e
  (cd "$dir" && /usr/bin/time -f '%M' -o time.txt "$dtarvune" "$in" "$out" $opts >messages.txt 2>&1)
  status=$?
  set -e
  rm -f "$dir/$out"
  if grep -q 'not implemented' "$dir/messages.txt"; then echo "absent"; return; fi
  if grep -q 'Contest not supported' "$dir/messages.txt"; then echo "unsupported"; return; fi
  if [[ $status -ne 0 ]]; then echo "failed"; return; fi
  tail -n 1 "$dir/time.txt"
}

outputs=(bin adi cab log dbf dat sdf cbr)
printf '| input | output | peak KB, %s QSOs | peak KB, %s QSOs | difference KB | within %s KB |\n' \
  "$small" "$large" "$limit_kb"
printf '|---|---|---:|---:|---:|---|\n'
worst=0
missed=0
for input in $(cd "$work/large" && ls in-* | sort); do
  opts=$option
  [[ $input == in-wrtc.log ]] && opts=""   # the WRTC log names its own contest
  for ext in "${outputs[@]}"; do
    a=$(peak_kb "$work/small" "$input" "out.$ext" "$opts")
    [[ $a == absent || $a == unsupported ]] && continue  # no such writer, or it does not hold the contest
    b=$(peak_kb "$work/large" "$input" "out.$ext" "$opts")
    if [[ ! $a =~ ^[0-9]+$ || ! $b =~ ^[0-9]+$ ]]; then
      printf '| %s | %s | %s | %s | | conversion %s |\n' "$input" "$ext" "$a" "$b" "failed"
      missed=1
      continue
    fi
    diff=$((b - a))
    verdict=yes
    if ((diff > limit_kb)); then verdict=NO; missed=1; fi
    ((diff > worst)) && worst=$diff
    printf '| %s | %s | %d | %d | %d | %s |\n' "$input" "$ext" "$a" "$b" "$diff" "$verdict"
  done
done
echo
echo "largest difference: $worst KB (limit $limit_kb KB)"
exit $missed
