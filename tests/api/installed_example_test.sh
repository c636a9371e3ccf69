#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs the library component into a temporary prefix, builds examples/
# there with CMake (shared and static, warnings as errors) and with
# pkg-config, and reads a symbol the example wrote. Users of the shared
# library need no libpng; the package files leave the language standard to
# the user. usage: installed_example_test.sh BUILD_DIR SOURCE_DIR [COMPILER_FLAGS]
set -eu
build=$1 source=$2 flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
# What a careful user builds with: the public header must stay quiet.
strict="-Wall -Wextra -Wshadow -Wconversion -Werror"

fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" --component library >/dev/null
test -f "$prefix/include/qr2d/qr2d.h"

# The header included as the user's own (-I, not -isystem), so that its
# warnings count.
build_examples() {  # tree, cmake options...
  tree=$1; shift
  cmake -S "$source/examples" -B "$tree" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_NO_SYSTEM_FROM_IMPORTED=ON -DCMAKE_CXX_FLAGS="$flags $strict" -DCMAKE_EXE_LINKER_FLAGS="$flags" "$@" >"$tree.configure.log" 2>&1 ||
    { cat "$tree.configure.log"; fail "configuring examples/ ($*)"; }
  cmake --build "$tree" >"$tree.build.log" 2>&1 || { cat "$tree.build.log"; fail "building examples/ ($*)"; }
}

text="From the installed tree: 0123"
reads_back() {  # program
  "$1" encode "$text" "$work/out.pgm"
  "$1" decode "$work/out.pgm" >"$work/out.txt"
  head -n 1 "$work/out.txt" | grep -qxF "$text" || { cat "$work/out.txt"; fail "$1 did not read its symbol"; }
}

build_examples "$work/build"
for program in qr2d_example qr2d_example_static; do reads_back "$work/build/$program"; done

# Without libpng the shared library still builds and runs; the static one
# is left out, and asking for it by component fails.
build_examples "$work/nopng" -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON
reads_back "$work/nopng/qr2d_example"
test ! -e "$work/nopng/qr2d_example_static" || fail "qr2d::qr2d_static defined without libpng"
mkdir "$work/wants-static"
printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(wants_static LANGUAGES CXX)' \
  'find_package(qr2d CONFIG REQUIRED COMPONENTS static)' >"$work/wants-static/CMakeLists.txt"
if cmake -S "$work/wants-static" -B "$work/wants-static/build" -DCMAKE_PREFIX_PATH="$prefix" \
     -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON >"$work/wants-static.log" 2>&1; then
  fail "find_package(qr2d COMPONENTS static) succeeded without libpng"
fi
grep -q PNG "$work/wants-static.log" || { cat "$work/wants-static.log"; fail "the failure does not name PNG"; }

# The same through pkg-config.
pc=$(dirname "$(find "$prefix" -name qr2d.pc)")
libdir=$(PKG_CONFIG_PATH=$pc pkg-config --variable=libdir qr2d)
# shellcheck disable=SC2046,SC2086
c++ -std=c++20 $flags $strict "$source/examples/qr2d_example.cpp" -o "$work/pkgconfig_example" \
  $(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs qr2d) -Wl,-rpath,"$libdir"
reads_back "$work/pkgconfig_example"

# qr2d.pc stands without libpng's .pc; qr2d-static.pc requires it.
PKG_CONFIG_LIBDIR=$pc pkg-config --cflags --libs qr2d >/dev/null || fail "qr2d.pc needs more than itself"
if PKG_CONFIG_LIBDIR=$pc pkg-config --libs qr2d-static >/dev/null 2>&1; then
  fail "qr2d-static.pc does not require libpng"
fi
# shellcheck disable=SC2046,SC2086
c++ -std=c++20 $flags $strict "$source/examples/qr2d_example.cpp" -o "$work/pkgconfig_static" \
  $(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs qr2d-static)
reads_back "$work/pkgconfig_static"
if ldd "$work/pkgconfig_static" | grep -q libqr2d; then fail "qr2d-static linked the shared library"; fi

# A C++23 program stays C++23: the package files carry no -std of their own.
cat >"$work/standard.cpp" <<'EOF'
#include <qr2d/qr2d.h>

#include <cstdio>

int main() {
  std::printf("%ld\n", static_cast<long>(__cplusplus));
  return qr2d::encode("C++23") ? 0 : 1;
}
EOF
# shellcheck disable=SC2046,SC2086
c++ -std=c++23 $flags $strict "$work/standard.cpp" -o "$work/standard" \
  $(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs qr2d) -Wl,-rpath,"$libdir"
standard=$("$work/standard")
[ "$standard" -gt 202002 ] || fail "a -std=c++23 program was compiled as $standard"
# Below C++20 the header says what it needs.
# shellcheck disable=SC2046
if c++ -std=c++17 -fsyntax-only "$work/standard.cpp" $(PKG_CONFIG_PATH=$pc pkg-config --cflags qr2d) \
     2>"$work/cxx17.log"; then
  fail "the header compiled as C++17"
fi
grep -q "needs C++20" "$work/cxx17.log" || { cat "$work/cxx17.log"; fail "no word on the standard"; }

# A picture cut short is refused with the library's reason.
"$work/pkgconfig_example" encode "$text" "$work/pc.pgm"
head -c 200 "$work/pc.pgm" >"$work/short.pgm"
if "$work/pkgconfig_example" decode "$work/short.pgm" 2>"$work/short.err"; then exit 1; fi
grep -q "buffer ends before" "$work/short.err"
echo "installed tree: built and read"
