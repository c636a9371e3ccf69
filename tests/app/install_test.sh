#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# cmake --install puts both programs, the desktop entry and its icon where a
# desktop's application menu finds them.
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
if ! cmake --install "$build" --prefix "$prefix" >/dev/null; then
  echo "FAIL: cmake --install"
  exit 1
fi
failures=0
for f in bin/barcode2d bin/qr2d share/applications/barcode2d.desktop share/icons/hicolor/scalable/apps/barcode2d.svg; do
  if [ -e "$prefix/$f" ]; then echo "ok: $f"; else echo "FAIL: $f is not installed"; failures=$((failures + 1)); fi
done
entry=$prefix/share/applications/barcode2d.desktop
for line in "Exec=barcode2d" "Icon=barcode2d" "Type=Application" "Name=Talmora BarCode 2D"; do
  if grep -q "^$line" "$entry" 2>/dev/null; then echo "ok: $line"; else echo "FAIL: no $line"; failures=$((failures + 1)); fi
done
if command -v desktop-file-validate >/dev/null && ! desktop-file-validate "$entry"; then
  echo "FAIL: desktop-file-validate"
  failures=$((failures + 1))
fi
exit $((failures > 0))
