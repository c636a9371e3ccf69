# SPDX-License-Identifier: Apache-2.0
"""Decoded text on a terminal: control characters shown as cat -v shows
them, so that a symbol cannot retitle or clear the user's terminal; pipes
and --raw keep the bytes exactly."""

import os
import unittest

from cli_support import Qr2dTest, run, run_on_terminal

HOSTILE = b"before\x1b]0;title\x07\x1b[2J\tafter\xc2\x9b"


class TerminalEscaping(Qr2dTest):
    def setUp(self):
        super().setUp()
        self.picture = self.encode_png(HOSTILE, "hostile.png")

    def test_terminal_sees_escapes(self):
        status, out = run_on_terminal(["decode", self.picture])
        self.assertEqual(status, 0)
        self.assertEqual(out, b"before^[]0;title^G^[[2J\tafterM-^[\n")
        status, out = run_on_terminal(["decode", self.picture, self.picture])
        self.assertEqual(out.count(b"^[]0;title^G"), 2)
        self.assertNotIn(b"\x1b", out)

    def test_other_text_reaches_the_terminal_unchanged(self):
        text = "\u4e2d\u6587 caf\u00e9 \u20ac".encode()
        status, out = run_on_terminal(["decode", self.encode_png(text, "plain.png")])
        self.assertEqual((status, out), (0, text + b"\n"))

    def test_pipe_and_raw_keep_the_bytes(self):
        self.assertEqual(run(["decode", self.picture]).stdout, HOSTILE + b"\n")
        self.assertEqual(run(["decode", "--raw", self.picture]).stdout, HOSTILE)
        status, out = run_on_terminal(["decode", "--raw", self.picture])
        self.assertEqual((status, out), (0, HOSTILE))

    def test_terminal_gets_the_drawing_and_a_pipe_the_picture(self):
        status, out = run_on_terminal(["encode", "-o", "-", "hi"])
        self.assertEqual(status, 0)
        self.assertIn("\u2580".encode(), out)
        self.assertTrue(run(["encode", "-o", "-", "hi"]).stdout.startswith(b"\x89PNG"))



class NamesOnTerminals(Qr2dTest):
    """A file's name reaches a terminal as a decoded text does: its control
    characters shown, on standard output and standard error alike."""

    def test_names_are_escaped_on_terminals_and_kept_in_pipes(self):
        picture = self.encode_png("named", "plain.png")
        hostile = self.path("a\x1b]0;title\x07.png")
        os.rename(picture, hostile)
        missing = self.path("\x1b[2Jmissing.png")
        for form in ([], ["-j", "2"]):
            with self.subTest(form=form):
                status, out = run_on_terminal(["decode"] + form + [hostile, missing], stderr_too=True)
                self.assertNotEqual(status, 0)
                self.assertNotIn(b"\x1b]0;", out)
                self.assertNotIn(b"\x1b[2J", out)
                self.assertIn(b"^[[2Jmissing.png", out)
        status, out = run_on_terminal(["decode", hostile, hostile], stderr_too=True)
        self.assertIn(b"a^[]0;title^G.png: named\n", out)
        r = run(["decode", hostile, hostile])
        self.assertIn(os.fsencode(hostile) + b": named\n", r.stdout)


if __name__ == "__main__":
    unittest.main()
