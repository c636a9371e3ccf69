# SPDX-License-Identifier: Apache-2.0
"""qr2d scan against a replay folder, as zbarcam --nodisplay users run it:
each new text once, --oneshot, --timeout, and the camera's own reasons."""

import json
import shutil
import time
import unittest

from cli_support import Qr2dTest, run


class Scan(Qr2dTest):
    def folder(self, name, frames):
        """A replay folder of the given pictures, in that order."""
        path = self.path(name)
        import os
        os.mkdir(path)
        for i, picture in enumerate(frames):
            shutil.copy(picture, os.path.join(path, "%02d.png" % i))
        return "replay:" + path

    def blank(self):
        p = self.path("blank.png")
        if not hasattr(self, "_blank"):
            # A white picture of the size of a symbol's: no finder anywhere.
            r = run(["encode", "-o", p, "--foreground", "FFFFFF", "blank"])
            self.assertEqual(r.returncode, 0, r.stderr)
            self._blank = p
        return p

    def test_a_text_repeated_in_many_frames_is_printed_once(self):
        a = self.encode_png("text A", "a.png", "-s", "6")
        b = self.encode_png("text B", "b.png", "-s", "6")
        # The folder loops at 30 frames a second: each text stays in view.
        camera = self.folder("ab", [a] * 6 + [self.blank()] * 2 + [b] * 6)
        r = run(["scan", "--camera", camera, "--timeout", "6"], timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(r.stdout.decode().splitlines()), ["text A", "text B"])

    def test_oneshot_ends_after_the_first_text(self):
        a = self.encode_png("only once", "once.png", "-s", "6")
        start = time.monotonic()
        # Five frames at 30 a second loop every 167 ms, so the newest frame
        # at each 200 ms tick is one further on: a loop of three (100 ms)
        # could show the tick the blank frame every time.
        frames = [self.blank(), a, a, a, a]
        r = run(["scan", "--camera", self.folder("one", frames), "--oneshot", "--json"], timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        records = [json.loads(line) for line in r.stdout.splitlines()]
        self.assertEqual([x["text"] for x in records], ["only once"])
        self.assertEqual(records[0]["segments"][0]["mode"], "byte")
        self.assertLess(time.monotonic() - start, 30)

    def test_frames_keep_their_orientation(self):
        """A symbol near a frame's top left is read there, from 24-bit
        frames and from 4:2:2 ones (rows top-down, luma only)."""
        try:
            from PIL import Image
        except ImportError:
            self.skipTest("Python's PIL is not installed")
        import os
        symbol = Image.open(self.encode_png("top left", "corner.png", "-s", "4")).convert("L")
        frame = Image.new("L", (640, 480), 255)
        frame.paste(symbol, (20, 20))
        pictures = self.path("pictures")
        os.mkdir(pictures)
        frame.save(os.path.join(pictures, "frame.png"))
        raw = self.path("raw")
        os.mkdir(raw)
        with open(os.path.join(raw, "frame.yuyv"), "wb") as f:
            grey = frame.tobytes()
            f.write(bytes(b for pair in zip(grey[0::2], [128] * (len(grey) // 2), grey[1::2], [128] * (len(grey) // 2))
                          for b in pair))
        for folder in (pictures, raw):
            with self.subTest(folder=os.path.basename(folder)):
                r = run(["scan", "--camera", "replay:" + folder, "--oneshot", "--json", "--timeout", "20"], timeout=60)
                self.assertEqual(r.returncode, 0, r.stderr)
                record = json.loads(r.stdout)
                self.assertEqual(record["text"], "top left")
                x, y = record["corners"][0]
                self.assertLess(x, 80)
                self.assertLess(y, 80)  # counted from the top, as a picture's rows are

    def test_timeout_without_a_symbol(self):
        start = time.monotonic()
        r = run(["scan", "--camera", self.folder("empty", [self.blank()]), "--timeout", "1.5"], timeout=60)
        elapsed = time.monotonic() - start
        self.assertEqual((r.returncode, r.stdout), (1, b""), r.stderr)
        self.assertGreaterEqual(elapsed, 1.4)
        self.assertLess(elapsed, 20)

    def test_camera_errors_carry_the_devices_reason(self):
        cases = [
            ("/dev/video-none", "No such file or directory"),
            ("/dev/null", "/dev/null"),
            ("replay:" + self.path("missing"), "No such file or directory"),
            ("replay:" + self.dir, "replay"),  # an empty folder has nothing to play
        ]
        for camera, words in cases:
            with self.subTest(camera=camera):
                r = run(["scan", "--camera", camera, "--timeout", "2"], timeout=60)
                self.assertEqual(r.returncode, 3, r.stderr)
                self.assertIn(words, r.stderr.decode())
                self.assertTrue(r.stderr.startswith(b"qr2d scan: "))

    def test_negative_timeout_is_a_usage_error(self):
        self.assertEqual(run(["scan", "--timeout", "-1"]).returncode, 2)


if __name__ == "__main__":
    unittest.main()
