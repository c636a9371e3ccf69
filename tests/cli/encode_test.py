# SPDX-License-Identifier: Apache-2.0
"""qr2d encode with qrencode's option letters: every output type read back
by a peer or by our own reader, the options that shape the symbol honoured,
and refusals in words."""

import json
import os
import re
import struct
import subprocess
import unittest

from cli_support import (Qr2dTest, decode_matrix, have, matrix_of_ansi, matrix_of_ascii, matrix_of_qrencode_utf8,
                         matrix_of_svg, matrix_of_utf8, run, run_on_terminal, trim, zbar, zxing)

TEXT = "Talmora qr2d"  # 12 bytes: version 1 at level M


class OutputTypes(Qr2dTest):
    """Each type, chosen by -t, by -o's ending or by default, carries TEXT."""

    def picture_back(self, path):
        if have("zbarimg"):
            self.assertEqual(zbar(path), TEXT.encode(), path)
        else:
            r = run(["decode", "--raw", path])
            self.assertEqual(r.stdout, TEXT.encode(), r.stderr)

    def test_pictures_by_type_and_by_ending(self):
        cases = [
            (["-o", "e.png"], "e.png", b"\x89PNG"),
            (["-o", "e.bmp"], "e.bmp", b"BM"),
            (["-o", "E.BMP"], "E.BMP", b"BM"),
            (["-t", "png", "-o", "typed.out"], "typed.out", b"\x89PNG"),
            (["-t", "BMP", "-o", "typed.bmp"], "typed.bmp", b"BM"),
        ]
        for options, name, magic in cases:
            with self.subTest(options=options):
                options = [self.path(o) if o == name else o for o in options]
                r = run(["encode"] + options + [TEXT])
                self.assertEqual(r.returncode, 0, r.stderr)
                with open(self.path(name), "rb") as f:
                    self.assertTrue(f.read().startswith(magic))
                self.picture_back(self.path(name))

    def test_standard_output_piped(self):
        for options, magic in [(["-o", "-"], b"\x89PNG"), (["-o", "-", "-t", "BMP"], b"BM"),
                               (["-o", "-", "-t", "PNG"], b"\x89PNG")]:
            with self.subTest(options=options):
                r = run(["encode"] + options + [TEXT])
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertTrue(r.stdout.startswith(magic))
                self.picture_back(self.write("piped", r.stdout))

    def test_svg_read_back_by_our_reader(self):
        r = run(["encode", "-t", "SVG", "-o", "-", TEXT])
        self.assertEqual(r.returncode, 0, r.stderr)
        svg = r.stdout.decode()
        self.assertIn('width="116"', svg)  # (21 + 2 x 4) modules of 4 pixels
        self.assertEqual(decode_matrix(trim(matrix_of_svg(svg))), (0, TEXT.encode()))

    def test_text_drawings_turned_back_into_matrices(self):
        kinds = [("UTF8", matrix_of_qrencode_utf8), ("utf8i", matrix_of_utf8), ("ANSIUTF8", matrix_of_utf8),
                 ("ANSI", matrix_of_ansi), ("ASCII", matrix_of_ascii)]
        for kind, parse in kinds:
            for margin in ("0", "1", "4"):
                with self.subTest(kind=kind, margin=margin):
                    r = run(["encode", "-t", kind, "-m", margin, TEXT])
                    self.assertEqual(r.returncode, 0, r.stderr)
                    rows = parse(r.stdout.decode())
                    side = 21 + 2 * int(margin)
                    self.assertEqual(len(rows[0]), side)
                    self.assertEqual(len(rows), side + (side % 2 if "UTF8" in kind.upper() else 0))
                    self.assertEqual(decode_matrix(trim(rows)), (0, TEXT.encode()))

    def test_colour_codes_only_in_the_ansi_types(self):
        for kind, coloured in [("UTF8", False), ("UTF8i", False), ("ASCII", False), ("ANSI", True),
                               ("ANSIUTF8", True)]:
            with self.subTest(kind=kind):
                self.assertEqual(b"\x1b" in run(["encode", "-t", kind, TEXT]).stdout, coloured)
        self.assertNotIn(b"\x1b", run(["encode", TEXT]).stdout)  # into a pipe: plain UTF8
        lines = run(["encode", "-t", "ANSIUTF8", TEXT]).stdout.decode().splitlines()
        for line in lines:
            self.assertTrue(line.startswith("\x1b[38;5;16;48;5;231m") and line.endswith("\x1b[0m"), repr(line))
        # The quiet zone is light: blanks on the white background.
        self.assertEqual(lines[0], "\x1b[38;5;16;48;5;231m" + " " * 29 + "\x1b[0m")

    def test_utf8_as_qrencode_draws_it(self):
        self.need("qrencode")
        for kind in ("UTF8", "UTF8i"):
            with self.subTest(kind=kind):
                theirs = subprocess.run(["qrencode", "-t", kind, "-o", "-", TEXT], stdout=subprocess.PIPE,
                                        check=True).stdout.decode()
                ours = run(["encode", "-t", kind, TEXT]).stdout.decode()
                self.assertEqual(set(theirs) - set(" \u2580\u2584\u2588\n"), set())  # plain blocks, no codes
                self.assertEqual(set(ours) - set(" \u2580\u2584\u2588\n"), set())
                # Both read back under one convention: the blocks mean the same modules.
                parse = matrix_of_qrencode_utf8 if kind == "UTF8" else matrix_of_utf8
                for drawing in (theirs, ours):
                    self.assertEqual(decode_matrix(trim(parse(drawing))), (0, TEXT.encode()))

    def test_default_drawing_plain_in_a_pipe_coloured_on_a_terminal(self):
        r = run(["encode", TEXT])
        self.assertEqual(decode_matrix(trim(matrix_of_qrencode_utf8(r.stdout.decode()))), (0, TEXT.encode()))
        status, out = run_on_terminal(["encode", TEXT])
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith(b"\x1b[38;5;16;48;5;231m"), out[:40])
        self.assertEqual(decode_matrix(trim(matrix_of_utf8(out.decode()))), (0, TEXT.encode()))

    def test_text_type_to_a_file(self):
        p = self.path("drawn.txt")
        self.assertEqual(run(["encode", "-o", p, TEXT]).returncode, 0)
        with open(p, encoding="utf-8") as f:
            drawn = f.read()
        self.assertNotIn("\x1b", drawn)
        self.assertEqual(decode_matrix(trim(matrix_of_qrencode_utf8(drawn))), (0, TEXT.encode()))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(26)
    width, height = struct.unpack(">II", head[16:24])
    return width, height, head[25]  # colour type


class SymbolOptions(Qr2dTest):
    """-s, -m, -l, -v, --mask and the modes as the picture shows them."""

    def info(self, path):
        r = run(["decode", "--json", path])
        self.assertEqual(r.returncode, 0, r.stderr)
        return json.loads(r.stdout)

    def test_module_size_and_margin_set_the_picture_side(self):
        for size, margin in [(1, 4), (4, 0), (10, 2), (100, 4)]:
            with self.subTest(size=size, margin=margin):
                p = self.encode_png(TEXT, "s%d-m%d.png" % (size, margin), "-s", str(size), "-m", str(margin))
                side = (21 + 2 * margin) * size
                self.assertEqual(png_size(p)[:2], (side, side))

    def test_margins_zero_and_four_read_by_zxing(self):
        self.need("ZXingReader")
        for margin in ("0", "4"):
            with self.subTest(margin=margin):
                p = self.encode_png(TEXT, "zx%s.png" % margin, "-m", margin, "-s", "3")
                self.assertEqual(zxing(p), TEXT.encode())

    def test_level_mask_and_smallest_version_honoured(self):
        cases = [
            (["-l", "H"], {"level": "H"}),
            (["-l", "l"], {"level": "L"}),
            (["--mask", "5"], {"mask": 5}),
            (["-v", "5"], {"version": 5}),
            (["-v", "12", "-l", "Q"], {"version": 12, "level": "Q"}),  # a wider count field than version 1's
            (["-v", "27", "--mask", "2"], {"version": 27, "mask": 2}),
            (["-v", "1"], {"version": 1}),
        ]
        for options, expected in cases:
            with self.subTest(options=options):
                p = self.encode_png(TEXT, "opt.png", *options)
                info = self.info(p)
                self.assertEqual(info["text"], TEXT)
                for key, value in expected.items():
                    self.assertEqual(info[key], value)
                if have("ZXingReader"):
                    self.assertEqual(zxing(p), TEXT.encode())

    def test_smallest_version_grows_when_the_data_needs_it(self):
        p = self.encode_png("x" * 200, "grown.png", "-v", "2")
        self.assertEqual(self.info(p)["version"], 10)

    def test_modes(self):
        cases = [
            (["--mode", "numeric"], "0123456789", "numeric"),
            (["--mode", "alnum"], "HELLO $%*+-./:", "alphanumeric"),
            (["--mode", "byte"], "caf\u00e9", "byte"),
            (["-8"], "any bytes", "byte"),
            (["--mode", "chinese", "-v", "10"], "\u4e2d\u6587\u6761\u7801", "chinese"),
        ]
        for options, text, mode in cases:
            with self.subTest(options=options):
                info = self.info(self.encode_png(text, "mode.png", *options))
                self.assertEqual(info["text"], text)
                self.assertEqual([s["mode"] for s in info["segments"]], [mode])

    def test_colours(self):
        p = self.encode_png(TEXT, "blue.png", "--foreground", "1020A0", "--background", "FFFFE0")
        self.assertEqual(png_size(p)[2], 2)  # RGB
        self.assertEqual(self.info(p)["text"], TEXT)
        p = self.encode_png(TEXT, "clear.png", "--background", "FFFFFF00")
        self.assertEqual(png_size(p)[2], 6)  # RGB with alpha
        p = self.encode_png(TEXT, "plain.png")
        self.assertEqual(png_size(p)[2], 0)  # grey
        r = run(["encode", "-t", "SVG", "-o", "-", "--foreground", "FF000080", TEXT])
        self.assertIn(b'fill="#FF0000" fill-opacity="0.502"', r.stdout)
        bmp = self.path("red.bmp")
        self.assertEqual(run(["encode", "-o", bmp, "--foreground", "800000", TEXT]).returncode, 0)
        self.assertEqual(self.info(bmp)["text"], TEXT)

    def test_version_flag(self):
        for flag in ("-V", "--version"):
            r = run([flag])
            self.assertEqual(r.returncode, 0)
            self.assertRegex(r.stdout.decode(), r"^qr2d \d+\.\d+\.\d+\n$")


class PartsOnStandardOutput(Qr2dTest):
    """--parts without -o draws every part, one after another, and writes
    no file; pictures need -o."""

    def test_every_part_drawn_and_none_saved(self):
        text = "a message split over three symbols, drawn on standard output"
        for kind, parse in [("UTF8", matrix_of_qrencode_utf8), ("ASCII", matrix_of_ascii)]:
            with self.subTest(kind=kind):
                r = run(["encode", "-t", kind, "--parts", "3", text], cwd=self.dir)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(os.listdir(self.dir), [])
                drawings = r.stdout.decode().split("\n\n")
                self.assertEqual(len(drawings), 3)
                parts = [decode_matrix(trim(parse(d))) for d in drawings]
                self.assertEqual([status for status, _ in parts], [0, 0, 0])
                self.assertEqual(b"".join(data for _, data in parts), text.encode())


class Refusals(Qr2dTest):
    """What cannot be encoded is said in words, with its exit status."""

    def test_refusals(self):
        cases = [
            (["--mode", "numeric", "123abc"], 1, 'numeric mode cannot hold "a" (character 4 of the text)'),
            (["--mode", "alnum", "AB\tC"], 1, "alphanumeric mode cannot hold U+0009 (character 3 of the text)"),
            (["--mode", "alnum", "ABc"], 1, 'cannot hold "c" (character 3'),
            (["--mode", "chinese", "\u4e2d\u6587a"], 1, 'chinese mode cannot hold "a" (character 3 of the text)'),
            (["--mode", "chinese", "\u4e2d\U0001F600"], 1, "character 2 of the text"),
            (["-l", "H", "x" * 1300], 1, "the text is 1300 bytes; at level H one symbol holds at most"),
            (["-t", "numeric", "123abc"], 1, 'numeric mode cannot hold "a" (character 4 of the text)'),
            (["-t", "EPS", "x"], 2, "-t needs an output type: PNG, SVG, BMP, UTF8, UTF8i, ANSIUTF8, ANSI or ASCII, "
                                    "not EPS"),
            (["-o", "x.jpg", "x"], 2, "cannot tell the output type of x.jpg"),
            (["--foreground", "black", "x"], 2, "--foreground needs a colour: RRGGBB or RRGGBBAA in hexadecimal, "
                                                "not black"),
            (["--background", "12345", "x"], 2, "--background needs a colour"),
            (["-t", "BMP", "-o", "-", "--background", "FFFFFF00", "x"], 2, "BMP has no transparency"),
            (["-k", "x"], 1, "Shift JIS double-byte characters (Kanji mode)"),
            (["-s", "0", "x"], 2, "-s needs a module size of 1 to 100 pixels, not 0"),
            (["--size", "101", "x"], 2, "--size needs"),
            (["-m", "101", "x"], 2, "-m needs a margin of 0 to 100 modules, not 101"),
            (["-v", "41", "x"], 2, "-v needs a version from 1 to 40, not 41"),
            (["--mask", "8", "x"], 2, "--mask"),
            (["-8", "--mode", "numeric", "1"], 2, "excludes"),
            (["--eci", "", "x"], 2, "--eci needs a character set: a name such as utf-8, iso-8859-1 or shift_jis, "
                                    "or a number, not an empty value"),
            (["-t", "PNG", "--parts", "2", "two parts"], 2, "--parts writes pictures as FILE-1 ... FILE-N"),
        ]
        for args, status, words in cases:
            with self.subTest(args=args[:3]):
                r = run(["encode"] + args)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertIn(words, r.stderr.decode())
                self.assertEqual(r.stdout, b"")

    def test_a_stray_byte_is_named_by_its_value(self):
        r = run(["encode", "--mode", "alnum", "-i", self.write("stray", b"AB\xffC")])
        self.assertEqual(r.returncode, 1)
        self.assertIn("cannot hold byte 0xFF (character 3 of the text)", r.stderr.decode())

    def test_the_capacity_named_is_what_fits(self):
        for level, mode, char in [("H", "byte", "x"), ("L", "numeric", "7"), ("Q", "alnum", "Q"),
                                  ("M", "chinese", "\u4e2d")]:
            with self.subTest(level=level, mode=mode):
                r = run(["encode", "-l", level, "--mode", mode, "--matrix", char * 8000])
                self.assertEqual(r.returncode, 1)
                most = int(re.search(r"holds at most (\d+) ", r.stderr.decode()).group(1))
                self.assertGreater(most, 500)
                self.assertEqual(run(["encode", "-l", level, "--mode", mode, "--matrix", char * most]).returncode, 0)
                self.assertEqual(run(["encode", "-l", level, "--mode", mode, "--matrix", char * (most + 1)]).returncode, 1)

    def test_too_much_is_said_once_in_the_mode_it_was_measured_in(self):
        cases = [
            (["-l", "L"], "7" * 7090, "the text is 7090 digits; at level L one symbol holds at most 7089 digits in "
                                      "numeric mode"),
            (["-l", "L", "--mode", "numeric"], "7" * 7090, "the text is 7090 digits; at level L one symbol holds at "
                                                           "most 7089 digits in numeric mode"),
            (["-l", "L"], "A" * 4297, "the text is 4297 characters; at level L one symbol holds at most 4296 "
                                      "characters in alphanumeric mode"),
            (["-l", "H"], "x" * 1274, "the text is 1274 bytes; at level H one symbol holds at most 1273 bytes in "
                                      "byte mode"),
            (["-l", "H", "--mode", "byte"], "7" * 1274, "the text is 1274 bytes; at level H one symbol holds at "
                                                        "most 1273 bytes in byte mode"),
            (["-l", "H", "-k"], "\u6f22" * 900, "the text is 900 characters; at level H one symbol holds at most 784 "
                                                "characters in kanji mode"),
            (["-l", "L", "--parts", "2"], "x" * 9000, "the text is 9000 bytes; at level L 2 symbols cannot hold it "
                                                      "in byte mode (one holds at most 2953 bytes)"),
        ]
        for options, text, words in cases:
            with self.subTest(options=options, length=len(text)):
                r = run(["encode", "--matrix"] + options + ["-i", self.write("long", text)])
                self.assertEqual((r.returncode, r.stdout), (1, b""))
                self.assertEqual(r.stderr.decode(), "qr2d encode: " + words + "\n")

    def test_a_mode_given_as_type_is_still_the_mode(self):
        r = run(["encode", "-t", "numeric", "--matrix", "0123"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"-t numeric taken as --mode numeric", r.stderr)
        self.assertEqual(r.stdout, run(["encode", "--mode", "numeric", "--matrix", "0123"]).stdout)

    def test_too_long_input_stops_at_the_cap(self):
        big = self.write("big", b"1" * ((1 << 20) + 1))
        r = run(["encode", "-i", big])
        self.assertEqual(r.returncode, 1)
        self.assertIn("more than 1 MiB", r.stderr.decode())


if __name__ == "__main__":
    unittest.main()
