# SPDX-License-Identifier: Apache-2.0
"""Endless and huge input under a memory limit: every read of standard
input or a file stops at its documented cap with words, never a bad_alloc,
never a signal."""

import os
import subprocess
import unittest

from cli_support import QR2D, Qr2dTest, limit_memory, limited_env, run


def run_fed(args, feeder, timeout=60):
    """qr2d with standard input from the feeder command's output."""
    fed = subprocess.Popen(feeder, stdout=subprocess.PIPE)
    try:
        return subprocess.run([QR2D] + args, stdin=fed.stdout, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout, env=limited_env(), preexec_fn=limit_memory)
    finally:
        fed.stdout.close()
        fed.kill()
        fed.wait()


class EndlessInput(Qr2dTest):
    def test_caps(self):
        cases = [
            (["decode", "-"], "/dev/zero", 2, "This file is not a picture (or is damaged)"),
            (["decode", "--matrix", "-"], "/dev/zero", 2, "more than 64 KiB"),
            (["decode", "--matrix", "/dev/zero"], None, 2, "more than 64 KiB"),
            (["encode"], "/dev/zero", 1, "more than 1 MiB"),
            (["encode", "-i", "/dev/zero"], None, 1, "more than 1 MiB"),
            (["encode", "-i", "-"], "/dev/zero", 1, "more than 1 MiB"),
            (["decode", "/dev/zero"], None, 2, "This file is not a picture (or is damaged)"),
        ]
        for args, stdin, status, words in cases:
            with self.subTest(args=args, stdin=stdin):
                r = run(args, stdin=stdin, memory_limit=True, timeout=60)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertIn(words, r.stderr.decode())
                self.assertNotIn(b"bad_alloc", r.stderr)

    def test_endless_lines_of_digits(self):
        r = run_fed(["decode", "--matrix", "-"], ["yes", "0101"])
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn(b"more than 64 KiB", r.stderr)

    def test_endless_picture_stream(self):
        # A BMP header that promises a picture, then bytes without end.
        r = run_fed(["decode", "-"], ["sh", "-c", "printf BM; exec cat /dev/zero"], timeout=120)
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn(b"more than", r.stderr)


if __name__ == "__main__":
    unittest.main()
