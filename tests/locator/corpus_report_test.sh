#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# tools/corpus-report over a small folder: pictures pair with NAME.txt, the
# texts compare after "\r\n" -> "\n" and trimming, pictures without a text
# are left out. Arguments: the script, the qr2d program.
set -euo pipefail
script=$1 qr2d=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/set"
qrencode -t PNG -s 6 -o "$dir/set/a.png" 'HELLO WORLD'
printf '  HELLO WORLD\r\n' > "$dir/set/a.txt"          # read: white space and CR LF do not count
qrencode -t PNG -s 6 -o "$dir/set/b.png" 'line one
line two'
printf 'line one\r\nline two\n' > "$dir/set/b.txt"     # read
qrencode -t PNG -s 6 -o "$dir/set/c.png" 'SOMETHING'
printf 'something else\n' > "$dir/set/c.txt"           # wrong text
printf 'not a picture' > "$dir/set/d.png"
printf 'x\n' > "$dir/set/d.txt"                        # unreadable picture
qrencode -t PNG -s 6 -o "$dir/set/e.png" 'NO ANSWER'   # no e.txt: left out
out=$("$script" --qr2d "$qr2d" "$dir/set")
echo "$out"
grep -qx '| set | 2 / 4 |' <<<"$out"
grep -qx '| total | 2 / 4 |' <<<"$out"
