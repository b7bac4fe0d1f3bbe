#!/usr/bin/env bash
# Builds every fuzz target and runs each for a bounded time.
#
#   fuzz/run_all.sh [seconds per target]        (default 20)
#
# Environment: BUILD_DIR (default build-fuzz), CXX (default clang++-14),
# JOBS (targets run at once, default the number of cores), FUZZ_ARGS (more
# libFuzzer flags, for example "-fork=4 -ignore_crashes=1" for a long hunt).
# Each target fuzzes a scratch corpus seeded from fuzz/corpus/<target>/ (the
# kept seeds are never written) and kept in $BUILD_DIR/run/<target>/corpus,
# so that a later run goes on from there; fuzz/dict/<target>.dict is used
# when it exists. Crash inputs and logs are left under $BUILD_DIR/run/<target>/.
# Exits 1 when any target found a fault.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
build="${BUILD_DIR:-build-fuzz}"
cxx="${CXX:-clang++-14}"
jobs="${JOBS:-$(nproc)}"
extra="${FUZZ_ARGS:-}"

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVUNE_FUZZ=ON -DTARVUNE_TESTS=OFF >/dev/null || exit 1
cmake --build "$build" --target tarvune_fuzzers -j"$(nproc)" >/dev/null || {
  cmake --build "$build" --target tarvune_fuzzers 2>&1 | tail -40
  exit 1
}

# Absolute paths: every target changes into a private directory at start-up.
root="$(pwd)"
run="$(realpath -m "$build/run")"
exe_dir="$(realpath "$build/fuzz")"
mkdir -p "$run"
find "$run" -mindepth 2 -maxdepth 2 -type f -delete
rm -rf "$run"/*/tmp
targets=()
for exe in "$exe_dir"/fuzz_*; do
  [[ -x "$exe" ]] && targets+=("$(basename "$exe")")
done

run_one() {
  local t="$1" dir="$run/$1"
  mkdir -p "$dir/corpus"
  # The target's private directory (inputs, outputs and the reference files)
  # lives on the RAM disk when there is one.
  local tmp="$dir/tmp"
  [[ -d /dev/shm && -w /dev/shm ]] && tmp="$(mktemp -d /dev/shm/tarvune-fuzz-"$t"-XXXXXX)"
  mkdir -p "$tmp"
  local dict=()
  [[ -f "$root/fuzz/dict/$t.dict" ]] && dict=(-dict="$root/fuzz/dict/$t.dict")
  # TMPDIR keeps the target's private directory out of /tmp's way; crash
  # inputs go to $dir (the artifact prefix), so it is removed afterwards.
  TMPDIR="$tmp" "$exe_dir/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=12288 -print_final_stats=1 -artifact_prefix="$dir/" "${dict[@]}" $extra "$dir/corpus" "$root/fuzz/corpus/$t" >"$dir/log" 2>&1
  echo $? >"$dir/status"
  if [[ "$tmp" == /dev/shm/* ]]; then rm -rf "$tmp"; fi
}

for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
  run_one "$t" &
done
wait

failed=0
passed_count=0
failed_count=0
skipped_count=0
printf '%-18s %12s %8s  %s\n' target executions faults note
for t in "${targets[@]}"; do
  dir="$run/$t"
  execs=$(grep -h 'stat::number_of_executed_units' "$dir/log" | awk '{s += $2} END {print s + 0}')
  faults=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  note=""
  status=$(cat "$dir/status")
  if [[ "$status" != 0 || "$faults" != 0 ]]; then
    failed=1
    failed_count=$((failed_count + 1))
    note="FAILED (status $status), see $dir/log"
  elif grep -q 'nothing to fuzz' "$dir/log"; then
    skipped_count=$((skipped_count + 1))
    note="no class yet"
  else
    passed_count=$((passed_count + 1))
  fi
  printf '%-18s %12s %8s  %s\n' "$t" "$execs" "$faults" "$note"
done
if ((failed)); then
  for t in "${targets[@]}"; do
    if [[ "$(cat "$run/$t/status")" != 0 ]]; then
      echo "---- $t"
      grep -A30 -m1 -E 'ERROR|runtime error|fuzz_[a-z0-9]*:|Timeout|out-of-memory' "$run/$t/log" | head -50
    fi
  done
fi
echo "fuzz: $passed_count passed, $failed_count failed, $skipped_count skipped"
exit $failed
