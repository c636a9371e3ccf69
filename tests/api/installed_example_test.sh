#!/bin/sh
# Installs the library component into a temporary prefix, builds examples/
# there with CMake (shared and static) and with pkg-config, and reads a
# symbol the example wrote. usage: installed_example_test.sh BUILD_DIR SOURCE_DIR [COMPILER_FLAGS]
set -eu
build=$1 source=$2 flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" --component library >/dev/null
test -f "$prefix/include/qr2d/qr2d.h"

cmake -S "$source/examples" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

text="From the installed tree: 0123"
for program in qr2d_example qr2d_example_static; do
  "$work/build/$program" encode "$text" "$work/$program.pgm"
  "$work/build/$program" decode "$work/$program.pgm" >"$work/$program.out"
  head -n 1 "$work/$program.out" | grep -qxF "$text" || { echo "$program read:"; cat "$work/$program.out"; exit 1; }
done

# The same through pkg-config.
pc=$(dirname "$(find "$prefix" -name qr2d.pc)")
# shellcheck disable=SC2046,SC2086
c++ $flags "$source/examples/qr2d_example.cpp" -o "$work/pkgconfig_example" \
  $(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs qr2d) -Wl,-rpath,"$(PKG_CONFIG_PATH=$pc pkg-config --variable=libdir qr2d)"
"$work/pkgconfig_example" encode "$text" "$work/pc.pgm"
"$work/pkgconfig_example" decode "$work/pc.pgm" | head -n 1 | grep -qxF "$text"

# A picture cut short is refused with the library's reason.
head -c 200 "$work/pc.pgm" >"$work/short.pgm"
if "$work/pkgconfig_example" decode "$work/short.pgm" 2>"$work/short.err"; then exit 1; fi
grep -q "buffer ends before" "$work/short.err"
echo "installed tree: built and read"
