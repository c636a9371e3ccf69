#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# barcode2d's command line without a display: help, version, usage errors,
# and a clear word instead of an abort when there is no display at all.
set -u
program=$1
failures=0
check() {  # description, expected status, pattern, command...
  local what=$1 status=$2 pattern=$3; shift 3
  local out rc
  out=$("$@" 2>&1); rc=$?
  if [ "$rc" -ne "$status" ] || ! grep -q -- "$pattern" <<<"$out"; then
    echo "FAIL: $what (status $rc, wanted $status; output: $out)"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
check "--help" 0 "--camera" "${nodisplay[@]}" "$program" --help
check "--help lists --timeout" 0 "--timeout" "${nodisplay[@]}" "$program" --help
check "--help knows replay:" 0 "replay:DIR" "${nodisplay[@]}" "$program" --help
for kind in BMP JPEG PNG GIF WebP; do
  check "--help names $kind" 0 "$kind" "${nodisplay[@]}" "$program" --help
done
check "--version" 0 "^barcode2d [0-9]" "${nodisplay[@]}" "$program" --version
check "unknown option" 2 "--frobnicate" "${nodisplay[@]}" "$program" --frobnicate
check "timeout must be positive" 2 "timeout" "${nodisplay[@]}" "$program" --timeout -3
check "no display" 1 "no display" "${nodisplay[@]}" "$program"
check "unreachable display" 1 "cannot open the display" env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:97531 "$program"
exit $((failures > 0))
