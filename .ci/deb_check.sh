#!/usr/bin/env bash
# Builds the Debian package and checks that it installs and runs: the
# package's files are unpacked into a temporary root (dpkg -x), or installed
# on this machine with dpkg -i when DEB_INSTALL=1 (as root; removed again at
# the end); then dtarvune --version, and a real conversion in a temporary
# directory, which must find the installed reference files and give what the
# build gives with the bundled copies beside the log.
#
#   .ci/deb_check.sh        environment: BUILD_DIR (default build-deb), JOBS
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir="$(pwd)"
build="${BUILD_DIR:-build-deb}"
jobs="${JOBS:-$(nproc)}"

# A build folder that exists (CI's ordinary build) is packaged as it is.
if [[ -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" >/dev/null
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVUNE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$jobs" >/dev/null
rm -f "$build"/tarvune_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb="$(ls "$build"/tarvune_*.deb)"
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n 's/^ *\(Package\|Version\|Architecture\|Depends\|Section\):/  &/p'

# A system country list would come before the installed one: none here.
export TARVUNE_SYSTEM_CTY=
work="$(mktemp -d)"
installed=0
cleanup() {
  rm -rf "$work"
  if ((installed)); then dpkg -r tarvune >/dev/null; fi
}
trap cleanup EXIT

if [[ "${DEB_INSTALL:-0}" == 1 ]]; then
  dpkg -i "$deb" >/dev/null
  installed=1
  prefix=/usr
else
  dpkg -x "$deb" "$work/root"
  prefix="$work/root/usr"
fi
for f in bin/dtarvune share/man/man1/dtarvune.1 share/tarvune/cqww.cty share/tarvune/stsec.dat; do
  [[ -f "$prefix/$f" ]] || { echo "missing in the package: $f"; exit 1; }
done

version="$("$prefix/bin/dtarvune" --version)"
expected="dtarvune $(sed -n 's/^project(tarvune VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[[ "$version" == "$expected" ]] || { echo "--version says '$version', expected '$expected'"; exit 1; }
echo "  $version"

# The conversion: the sample log to ADIF as an ARRL 160 log (its records
# look calls up in both reference files) and to SD, in a directory holding
# nothing but the log, against the build's program with the bundled
# reference files beside it; without them the ADIF file differs.
mkdir -p "$work/run" "$work/ref" "$work/bare"
cp examples/sample-cqww.bin "$work/run/"
cp examples/sample-cqww.bin "$work/bare/"
cp examples/sample-cqww.bin examples/cqww.cty examples/stsec.dat "$work/ref/"
for out in sample.adi sample.sdf; do
  (cd "$work/run" && "$prefix/bin/dtarvune" sample-cqww.bin "$out" -cARRL160 >/dev/null) ||
    { echo "the installed dtarvune failed on $out"; exit 1; }
  (cd "$work/ref" && "$root_dir/$build/dtarvune" sample-cqww.bin "$out" -cARRL160 >/dev/null)
  cmp "$work/run/$out" "$work/ref/$out" || { echo "$out differs from the build's conversion"; exit 1; }
  echo "  converted sample-cqww.bin to $out: $(wc -c <"$work/run/$out") bytes, as the build does"
done
(cd "$work/bare" && "$root_dir/$build/dtarvune" sample-cqww.bin sample.adi -cARRL160 >/dev/null)
if cmp -s "$work/bare/sample.adi" "$work/run/sample.adi"; then
  echo "the installed reference files were not used"
  exit 1
fi
echo "deb check passed"
