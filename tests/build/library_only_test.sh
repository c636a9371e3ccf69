#!/bin/sh
# -DQR_BUILD_APP=OFF configures the libraries, qr2d, the Python module and
# their tests with Qt made unfindable, and no compile or link line of that
# tree names Qt. Configuring is enough: what the tree builds is built (and
# tested) by this tree too, and with no Qt in its flags a Qt header or
# library could not be reached there either.
# usage: library_only_test.sh SOURCE_DIR CXX GENERATOR TARGET...
set -eu
source=$1 cxx=$2 generator=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake -S "$source" -B "$work" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
  -DQR_BUILD_APP=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  >"$work.log" 2>&1 || { cat "$work.log"; rm -f "$work.log"; fail "configuring with QR_BUILD_APP=OFF and no Qt"; }
rm -f "$work.log"

cmake --build "$work" --target help >"$work/targets.txt"
for target in "$@"; do
  grep -Eq "(^|[ .])$target(\$|[ :])" "$work/targets.txt" || fail "no target $target"
done
if grep -Eq "(^|[ .])barcode2d(\$|[ :])" "$work/targets.txt"; then fail "barcode2d is built"; fi

lines=$(find "$work" -name link.txt -o -name flags.make -o -name compile_commands.json -o -name build.ninja)
[ -n "$lines" ] || fail "no compile or link lines found"
# shellcheck disable=SC2086
if grep -il "qt6\|/qt/\|libqt" $lines; then fail "Qt in the lines above"; fi
echo "library-only: $* configured without Qt"
