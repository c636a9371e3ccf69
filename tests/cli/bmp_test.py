# SPDX-License-Identifier: Apache-2.0
"""The BMPs users have: 1- and 4-bit palette files, 16- and 32-bit files
with or without bit-field masks, as ImageMagick and Python's PIL write them,
each decoded to its text."""

import os
import struct
import subprocess
import unittest

from cli_support import Qr2dTest, run

TEXT = "bitmaps of every depth"


def bmp_kind(path):
    """(bits per pixel, compression, info header length) of a BMP file."""
    with open(path, "rb") as f:
        head = f.read(34)
    size, = struct.unpack("<I", head[14:18])
    bits, compression = struct.unpack("<HI", head[28:34])
    return bits, compression, size


class ImageMagickBitmaps(Qr2dTest):
    def test_depths(self):
        self.need("convert")
        png = self.encode_png(TEXT, "source.png", "-s", "3")
        cases = [
            ("m1.bmp", ["-monochrome", "BMP3:"], (1, 0)),
            # A grey frame makes a third colour, too many for one bit.
            ("p4.bmp", ["-bordercolor", "#808080", "-border", "2", "-type", "Palette", "BMP3:"], (4, 0)),
            ("c16.bmp", ["-type", "TrueColor", "-define", "bmp:subtype=RGB565", "BMP:"], (16, 3)),
            ("c24.bmp", ["-type", "TrueColor", "BMP3:"], (24, 0)),
            ("c32.bmp", ["-type", "TrueColorAlpha", "BMP:"], (32, 3)),
            ("c32v3.bmp", ["-define", "bmp3:alpha=true", "-type", "TrueColorAlpha", "BMP3:"], (32, 0)),
        ]
        for name, options, kind in cases:
            with self.subTest(name=name):
                out = self.path(name)
                *flags, prefix = options
                subprocess.run(["convert", png] + flags + [prefix + out], check=True)
                self.assertEqual(bmp_kind(out)[:2], kind)
                r = run(["decode", out])
                self.assertEqual((r.returncode, r.stdout), (0, (TEXT + "\n").encode()), r.stderr)

    def test_transparent_background_reads_as_white(self):
        self.need("convert")
        png = self.encode_png(TEXT, "clear.png", "--background", "FFFFFF00", "--foreground", "000000")
        out = self.path("clear32.bmp")
        subprocess.run(["convert", png, "-type", "TrueColorAlpha", "BMP:" + out], check=True)
        self.assertEqual(bmp_kind(out)[0], 32)
        self.assertEqual(run(["decode", out]).stdout, (TEXT + "\n").encode())


class PilBitmaps(Qr2dTest):
    def test_depths(self):
        try:
            from PIL import Image
        except ImportError:
            self.skipTest("Python's PIL is not installed")
        png = self.encode_png(TEXT, "source.png", "-s", "3")
        picture = Image.open(png)
        cases = [("pil1.bmp", "1", 1), ("pil8.bmp", "L", 8), ("pil24.bmp", "RGB", 24), ("pil32.bmp", "RGBA", 32)]
        for name, mode, bits in cases:
            with self.subTest(name=name):
                out = self.path(name)
                picture.convert(mode).save(out)
                self.assertEqual(bmp_kind(out)[0], bits)
                r = run(["decode", out])
                self.assertEqual((r.returncode, r.stdout), (0, (TEXT + "\n").encode()), r.stderr)


class Refused(Qr2dTest):
    def test_what_the_reader_still_refuses_keeps_its_words(self):
        def bmp(bits, compression, info=40, extra=b""):
            pixels = bytes(64)
            header = struct.pack("<IiiHHIIiiII", info, 4, 4, 1, bits, compression, len(pixels), 0, 0, 0, 0)
            header += bytes(info - 40) + extra
            return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels
        cases = [
            ("rle8.bmp", bmp(8, 1) + bytes(1024), "This kind of BMP picture is not supported"),
            ("bitfields24.bmp", bmp(24, 3), "This kind of BMP picture is not supported"),
            ("broken-mask.bmp", bmp(32, 3, extra=struct.pack("<III", 0x00F0F000, 0xFF00, 0xFF)),
             "This kind of BMP picture is not supported"),
            ("depth2.bmp", bmp(2, 0), "This kind of BMP picture is not supported"),
        ]
        for name, data, words in cases:
            with self.subTest(name=name):
                path = self.write(name, data)
                r = run(["decode", path])
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stderr.decode(), path + ": " + words + "\n")


if __name__ == "__main__":
    unittest.main()
