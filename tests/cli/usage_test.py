# SPDX-License-Identifier: Apache-2.0
"""Usage errors in plain words, one line naming the option as it was typed
and what it takes; -V on every command; -l in either letter case."""

import json
import unittest

from cli_support import Qr2dTest, run


class UsageErrors(Qr2dTest):
    def test_each_error_in_one_plain_line(self):
        cases = [
            (["encode", "-l"], "qr2d encode: -l needs a level: L, M, Q or H"),
            (["encode", "--level", "X", "a"], "qr2d encode: --level needs a level: L, M, Q or H, not X"),
            (["encode", "--margin=-1", "a"], "qr2d encode: --margin needs a margin of 0 to 100 modules, not -1"),
            (["encode", "-s", "four", "a"], "qr2d encode: -s needs a module size of 1 to 100 pixels, not four"),
            (["encode", "--mode", "kana", "a"],
             "qr2d encode: --mode needs a mode: auto, byte, numeric, alnum, chinese or kanji, not kana"),
            (["encode", "-o"], 'qr2d encode: -o needs a FILE to write ("-": standard output)'),
            (["encode", "-j", "2", "a"], "qr2d encode has no option -j"),
            (["encode", "a", "b"], "qr2d encode: b is one argument too many"),
            (["decode", "-j", "-1", "x.png"],
             "qr2d decode: -j needs a number of threads from 0 (one per core) to 1024, not -1"),
            (["decode", "--jobs", "many", "x.png"],
             "qr2d decode: --jobs needs a number of threads from 0 (one per core) to 1024, not many"),
            (["decode", "-j"], "qr2d decode: -j needs a number of threads from 0 (one per core) to 1024"),
            (["decode", "--pixel-budget", "0", "x.png"],
             "qr2d decode: --pixel-budget needs a number of pixels, 1 or more, not 0"),
            (["decode"], 'qr2d decode needs a FILE: one or more pictures ("-": standard input)'),
            (["scan", "--timeout", "soon"], "qr2d scan: --timeout needs a number of seconds, 0 or more, not soon"),
            (["encod", "x"], "qr2d: encod is not a command; use encode, decode or scan"),
            (["decoder", "x.png"], "qr2d: decoder is not a command; use encode, decode or scan"),
            ([""], "qr2d: an empty argument is not a command; use encode, decode or scan"),
            ([], "qr2d needs a command: encode, decode or scan"),
            (["-l", "H", "encode", "x"], "qr2d has no option -l (options follow the command: encode, decode or scan)"),
        ]
        for args, line in cases:
            with self.subTest(args=args):
                r = run(args)
                self.assertEqual((r.returncode, r.stdout), (2, b""))
                self.assertEqual(r.stderr.decode(), line + "\n")
                self.assertLess(len(line), 120)  # no bound of 300 digits

    def test_help_names_the_program_not_its_path(self):
        for args in (["--help"], ["encode", "--help"], ["decode", "-h"]):
            with self.subTest(args=args):
                r = run(args)
                self.assertEqual(r.returncode, 0)
                usage = [line for line in r.stdout.decode().splitlines() if line.startswith("Usage:")]
                self.assertEqual(len(usage), 1)
                self.assertRegex(usage[0], r"^Usage: qr2d[ \[]")
                self.assertNotIn("/", usage[0])


class VersionEverywhere(Qr2dTest):
    def test_every_command_takes_minus_capital_v(self):
        for args in (["-V"], ["encode", "-V"], ["decode", "-V"], ["scan", "--version"], ["encode", "-V", "text"]):
            with self.subTest(args=args):
                r = run(args)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertRegex(r.stdout.decode(), r"^qr2d \d+\.\d+\.\d+\n$")


class LevelInEitherCase(Qr2dTest):
    def test_lower_case_level_as_qrencode_takes_it(self):
        for given, level in [("l", "L"), ("m", "M"), ("q", "Q"), ("h", "H"), ("H", "H")]:
            with self.subTest(given=given):
                picture = self.encode_png("level " + given, "level.png", "-l", given)
                r = run(["decode", "--json", picture])
                self.assertEqual(json.loads(r.stdout)["level"], level)


if __name__ == "__main__":
    unittest.main()
