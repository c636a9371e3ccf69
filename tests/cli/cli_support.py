# SPDX-License-Identifier: Apache-2.0
"""Running the real qr2d binary and reading what it writes back: by the
peers ZBar (zbarimg) and zxing-cpp (ZXingReader), and by qr2d decode itself
for the text drawings and SVG, turned back into module matrices."""

import os
import pty
import re
import resource
import select
import shutil
import subprocess
import tempfile
import unittest

QR2D = os.environ.get("QR2D", "")

# A generous cap for one run of qr2d: far above what a sound run needs, far
# below what reading an endless input whole would take.
MEMORY_LIMIT_MB = 2048


def have(program):
    return shutil.which(program) is not None


def sanitized():
    """True when qr2d is built with AddressSanitizer, whose shadow memory an
    address-space limit would refuse; its own RSS limit stands in."""
    with open(QR2D, "rb") as f:
        return b"__asan_init" in f.read()


def limited_env():
    env = dict(os.environ)
    if sanitized():
        extra = "hard_rss_limit_mb=%d" % MEMORY_LIMIT_MB
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":" + extra).strip(":")
    return env


def limit_memory():
    if not sanitized():
        limit = MEMORY_LIMIT_MB << 20
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def run(args, stdin=None, input=None, timeout=120, memory_limit=False, cwd=None):
    """qr2d with args; stdin a file object or path, or input bytes."""
    close = None
    if isinstance(stdin, str):
        stdin = close = open(stdin, "rb")
    try:
        return subprocess.run([QR2D] + list(args), stdin=stdin if input is None else None, input=input,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                              env=limited_env() if memory_limit else None,
                              preexec_fn=limit_memory if memory_limit else None, cwd=cwd)
    finally:
        if close:
            close.close()


def run_on_terminal(args, stderr_too=False):
    """qr2d with its standard output (and standard error, where asked) on a
    pseudo terminal: (status, what the terminal got)."""
    leader, follower = pty.openpty()
    p = subprocess.Popen([QR2D] + args, stdout=follower, stderr=follower if stderr_too else subprocess.PIPE)
    os.close(follower)
    out = b""
    while True:
        ready, _, _ = select.select([leader], [], [], 60)
        if not ready:
            break
        try:
            chunk = os.read(leader, 4096)
        except OSError:  # the program ended and closed its side
            break
        if not chunk:
            break
        out += chunk
    os.close(leader)
    p.wait(timeout=60)
    if p.stderr:
        p.stderr.close()
    return p.returncode, out.replace(b"\r\n", b"\n")


def zbar(path):
    """The bytes ZBar reads from a picture, or None."""
    r = subprocess.run(["zbarimg", "--raw", "-q", "-Sbinary", path], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, timeout=60)
    if r.returncode != 0:
        return None
    return r.stdout[:-1] if r.stdout.endswith(b"\n") else r.stdout


def zxing(path):
    """The bytes zxing-cpp reads from a picture, or None."""
    r = subprocess.run(["ZXingReader", "-bytes", "-format", "QRCode", path], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, timeout=60)
    return r.stdout if r.returncode == 0 and r.stdout else None


def decode_matrix(rows):
    """qr2d decode --matrix of a list of 0/1 rows: (status, text bytes)."""
    r = run(["decode", "--raw", "--matrix", "-"], input=("\n".join(rows) + "\n").encode())
    return r.returncode, r.stdout


def trim(rows):
    """The symbol inside a light quiet zone of any width: rows and columns
    that hold no dark module are cut off."""
    dark = [i for i, row in enumerate(rows) if "1" in row]
    if not dark:
        return []
    rows = rows[dark[0]:dark[-1] + 1]
    left = min(row.index("1") for row in rows if "1" in row)
    right = max(row.rindex("1") for row in rows if "1" in row)
    return [row[left:right + 1] for row in rows]


ESCAPE = re.compile(r"\x1b\[[0-9;]*m")


def matrix_of_utf8(text, blocks_are_dark=True):
    """Half blocks, two module rows a line, back into 0/1 rows; the blocks
    stand for the dark modules (UTF8i, ANSIUTF8) or for the light ones
    (UTF8, as qrencode draws it)."""
    top_of = {" ": "0", "\u2584": "0", "\u2580": "1", "\u2588": "1"}
    bottom_of = {" ": "0", "\u2584": "1", "\u2580": "0", "\u2588": "1"}
    flip = {"0": "1", "1": "0"}
    rows = []
    for line in ESCAPE.sub("", text).splitlines():
        for of in (top_of, bottom_of):
            rows.append("".join(of[c] if blocks_are_dark else flip[of[c]] for c in line))
    return rows


def matrix_of_qrencode_utf8(text):
    """qrencode's and our -t UTF8: the light modules drawn."""
    return matrix_of_utf8(text, blocks_are_dark=False)


def matrix_of_ascii(text):
    return ["".join("1" if line[i:i + 2] == "##" else "0" for i in range(0, len(line), 2))
            for line in text.splitlines()]


def matrix_of_ansi(text):
    """Two blanks a module; the background colour last set tells dark (16)
    from light (231)."""
    rows = []
    for line in text.splitlines():
        row, dark = "", False
        for token in re.findall(r"\x1b\[[0-9;]*m|  ", line):
            if token.startswith("\x1b"):
                dark = "48;5;16m" in token
            else:
                row += "1" if dark else "0"
        rows.append(row)
    return rows


def matrix_of_svg(svg):
    """Our SVG: a viewBox of side modules and one path of M x,y h n v1 h-n z runs."""
    side = int(re.search(r'viewBox="0 0 (\d+) \d+"', svg).group(1))
    grid = [["0"] * side for _ in range(side)]
    for x, y, n in re.findall(r"M(\d+),(\d+)h(\d+)v1h-\d+z", svg):
        for k in range(int(n)):
            grid[int(y)][int(x) + k] = "1"
    return ["".join(row) for row in grid]


class Qr2dTest(unittest.TestCase):
    """A test with qr2d built and a scratch folder of its own."""

    def setUp(self):
        if not QR2D or not os.path.exists(QR2D):
            self.skipTest("qr2d is not built (QR2D unset)")
        self.dir = tempfile.mkdtemp(prefix="qr2d-cli-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        p = self.path(name)
        with open(p, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        return p

    def encode_png(self, text, name, *options):
        """A symbol made by qr2d encode; the path of its PNG."""
        p = self.path(name)
        r = run(["encode", "-o", p] + list(options) + ["--", text] if not isinstance(text, bytes)
                else ["encode", "-o", p] + list(options) + ["-i", self.write(name + ".in", text)])
        self.assertEqual(r.returncode, 0, r.stderr)
        return p

    def need(self, *programs):
        for p in programs:
            if not have(p):
                self.skipTest(p + " is not installed")
