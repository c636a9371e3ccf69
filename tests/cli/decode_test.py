# SPDX-License-Identifier: Apache-2.0
"""qr2d decode as zbarimg users expect it: several files with their names,
each symbol on its own line, -q, JSON a symbol a line, and a status and
message of its own for each way a file can fail."""

import json
import os
import shutil
import subprocess
import unittest

from cli_support import QR2D, Qr2dTest, have, run


class SeveralFiles(Qr2dTest):
    def setUp(self):
        super().setUp()
        self.one = self.encode_png("first text", "one.png")
        self.two = self.encode_png("second text", "two.png")

    def test_each_line_starts_with_its_file(self):
        r = run(["decode", self.one, self.two])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode(), "%s: first text\n%s: second text\n" % (self.one, self.two))
        single = run(["decode", self.one])
        self.assertEqual(single.stdout, b"first text\n")

    def test_each_symbol_of_a_picture_on_its_own_line(self):
        self.need("convert")
        both = self.path("both.png")
        subprocess.run(["convert", self.one, self.two, "+append", both], check=True)
        r = run(["decode", both, self.one])
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.decode().splitlines()
        self.assertEqual(sorted(lines[:2]), sorted([both + ": first text", both + ": second text"]))
        self.assertEqual(lines[2:], [self.one + ": first text"])
        records = [json.loads(line) for line in run(["decode", "--json", both, self.one]).stdout.splitlines()]
        self.assertEqual([r["file"] for r in records], [both, both, self.one])
        self.assertEqual(sorted(r["text"] for r in records[:2]), ["first text", "second text"])
        self.assertTrue(all(r["ok"] and "symbols" not in r for r in records))

    def test_failures_keep_the_others_and_the_worst_status_wins(self):
        blank = self.write("blank.txt", "not a picture")
        r = run(["decode", self.one, self.path("missing.png"), blank, self.two])
        self.assertEqual(r.returncode, 3)
        self.assertEqual(r.stdout.decode(), "%s: first text\n%s: second text\n" % (self.one, self.two))
        err = r.stderr.decode()
        self.assertIn(self.path("missing.png") + ": no such file", err)
        self.assertIn(blank + ": This file is not a picture (or is damaged)", err)

    def test_quiet_says_nothing_on_standard_error(self):
        r = run(["decode", "-q", self.one, self.path("missing.png"), self.dir])
        self.assertEqual(r.returncode, 4)
        self.assertEqual(r.stderr, b"")
        self.assertEqual(r.stdout.decode(), self.one + ": first text\n")
        r = run(["decode", "--quiet", self.write("junk.bmp", "BM junk")])
        self.assertEqual((r.returncode, r.stderr), (2, b""))

    def test_raw_keeps_one_file(self):
        r = run(["decode", "--raw", self.one, self.two])
        self.assertEqual(r.returncode, 2)
        self.assertIn(b"--raw takes one FILE only", r.stderr)


class FailureStatuses(Qr2dTest):
    """Missing 3, folder 4, unreadable 5, a format not read 6; a file that
    is none of the formats keeps the reader's "This file is not a picture (or is damaged)" and 2."""

    def test_statuses_and_words(self):
        link = self.path("dangling.png")
        os.symlink(self.path("nowhere"), link)
        tiff = self.write("scan.tif", b"II*\x00" + bytes(64))
        heic = self.write("photo.heic", b"\x00\x00\x00\x18ftypheic" + bytes(64))
        cases = [
            (self.path("missing.png"), 3, "no such file"),
            (link, 3, "no such file"),
            (self.dir, 4, "is a folder"),
            ("/proc/self/mem", 5, "cannot be read: Input/output error"),
            (tiff, 6, "TIFF pictures are not supported"),
            (heic, 6, "HEIF pictures are not supported"),
            (self.write("notes.txt", "hello"), 2, "This file is not a picture (or is damaged)"),
            (self.write("empty.png", b""), 2, "The file is empty"),
        ]
        if os.geteuid() != 0:  # root reads any file
            locked = self.write("locked.png", b"\x89PNG")
            os.chmod(locked, 0)
            cases.append((locked, 5, "Permission denied"))
        for path, status, words in cases:
            with self.subTest(path=os.path.basename(path)):
                for options in ([], ["--matrix"]):
                    if options and status == 6:
                        continue  # a matrix file has no picture format
                    r = run(["decode"] + options + [path])
                    if options and status == 2:
                        self.assertEqual(r.returncode, 2)
                        continue
                    self.assertEqual(r.returncode, status, r.stderr)
                    self.assertIn(path + ": " + words, r.stderr.decode())
                    self.assertEqual(r.stdout, b"")

    def test_json_names_the_failure(self):
        r = run(["decode", "--json", self.dir])
        self.assertEqual(r.returncode, 4)
        self.assertEqual(json.loads(r.stdout), {"file": self.dir, "ok": False, "message": "is a folder, not a file"})


class Streams(Qr2dTest):
    """Pipes and devices are read once, as they come."""

    def test_fifo_and_standard_input(self):
        png = self.encode_png("through a pipe", "pipe.png")
        with open(png, "rb") as f:
            data = f.read()
        fifo = self.path("fifo.png")
        os.mkfifo(fifo)
        writer = subprocess.Popen(["sh", "-c", 'cat "$1" > "$2"', "sh", png, fifo])
        r = run(["decode", fifo])
        writer.wait(timeout=60)
        self.assertEqual((r.returncode, r.stdout), (0, b"through a pipe\n"), r.stderr)
        r = run(["decode", "/dev/stdin"], input=data)
        self.assertEqual((r.returncode, r.stdout), (0, b"through a pipe\n"), r.stderr)

    def test_batch_mode_reads_a_stream_once_too(self):
        png = self.encode_png("through a pipe, in a batch", "pipe.png")
        with open(png, "rb") as f:
            data = f.read()
        fifo = self.path("fifo.png")
        os.mkfifo(fifo)
        writer = subprocess.Popen(["sh", "-c", 'cat "$1" > "$2"', "sh", png, fifo])
        r = run(["decode", "-j", "2", "--json", fifo, png], timeout=60)
        writer.wait(timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        records = [json.loads(line) for line in r.stdout.splitlines()]
        self.assertEqual([(x["file"], x["text"]) for x in records],
                         [(fifo, "through a pipe, in a batch"), (png, "through a pipe, in a batch")])
        r = run(["decode", "-j", "2", "/dev/stdin"], input=data, timeout=60)
        self.assertEqual((r.returncode, r.stdout), (0, b"through a pipe, in a batch\n"), r.stderr)


class KindByBytes(Qr2dTest):
    """A picture's kind is told by its first bytes, whatever its name says."""

    def test_a_jpeg_or_png_under_another_name(self):
        self.need("convert")
        png = self.encode_png("named wrongly", "right.png")
        jpeg = self.path("photo.bmp")
        subprocess.run(["convert", png, "jpeg:" + jpeg], check=True)
        named_jpg = self.path("drawing.jpg")
        shutil.copy(png, named_jpg)
        for path in (jpeg, named_jpg):
            for form in ([], ["-j", "2"]):
                with self.subTest(path=path, form=form):
                    r = run(["decode"] + form + [path])
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertIn(b"named wrongly", r.stdout)


class OtherFormats(Qr2dTest):
    """GIF through giflib, WebP through libwebp."""

    def test_gif_and_webp(self):
        png = self.encode_png("other formats", "other.png")
        made = []
        if have("convert"):
            for ext in ("gif", "webp"):
                out = self.path("im." + ext)
                if subprocess.run(["convert", png, out]).returncode == 0:
                    made.append(out)
        try:
            from PIL import Image
            rgba = Image.open(png).convert("RGBA")
            rgba.save(self.path("pil.webp"), lossless=True)
            rgba.convert("P").save(self.path("pil.gif"), transparency=255)
            made += [self.path("pil.webp"), self.path("pil.gif")]
        except ImportError:
            pass
        if not made:
            self.skipTest("neither ImageMagick nor PIL can write GIF or WebP here")
        for path in made:
            with self.subTest(path=os.path.basename(path)):
                r = run(["decode", path])
                self.assertEqual((r.returncode, r.stdout), (0, b"other formats\n"), r.stderr)
                with open(path, "rb") as f:
                    r = run(["decode", "-"], input=f.read())
                self.assertEqual(r.stdout, b"other formats\n", r.stderr)

    def test_damaged_gif_and_webp_say_so(self):
        for name, data in [("cut.gif", b"GIF89a\x10\x00\x10\x00"), ("cut.webp", b"RIFF\x10\x00\x00\x00WEBPVP8 ")]:
            with self.subTest(name=name):
                r = run(["decode", self.write(name, data)])
                self.assertEqual(r.returncode, 2)
                self.assertIn(name.split(".")[1].upper()[:3], r.stderr.decode().upper())



class OutputThatCannotBeWritten(Qr2dTest):
    """Results lost on the way out are a failure, not a success: every form
    of output, one file or many, on one thread or several."""

    def test_a_full_device_exits_2_and_says_so(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        good = self.encode_png("lost on the way", "good.png")
        for form in ([], ["--json"], ["--raw"], ["-j", "2"], ["-r"]):
            with self.subTest(form=form), open("/dev/full", "wb") as full:
                r = subprocess.run([QR2D, "decode"] + form + [good], stdout=full, stderr=subprocess.PIPE, timeout=120)
                self.assertEqual(r.returncode, 2)
                self.assertIn(b"cannot write the results to standard output", r.stderr)
        with open("/dev/full", "wb") as full:
            r = subprocess.run([QR2D, "decode", "-q", good], stdout=full, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual((r.returncode, r.stderr), (2, b""))


class BatchIsTheSameProgram(Qr2dTest):
    """-j and -r differ from plain qr2d decode in speed and order-keeping
    only: each file's exit status, -q, --max-pixels, structured-append
    parts joined, and a line for every path named or found."""

    def setUp(self):
        super().setUp()
        self.good = self.encode_png("in a batch", "good.png")
        self.need("convert")
        self.blank = self.path("blank.png")
        subprocess.run(["convert", "-size", "50x50", "xc:white", self.blank], check=True)
        self.gone = self.path("gone.png")
        os.symlink(self.path("nowhere.png"), self.gone)
        self.loop = self.path("loop.png")
        os.symlink(self.loop, self.loop)
        self.tiff = self.write("scan.tif", b"II*\x00" + b"\x00" * 12)
        self.text = self.write("text.png", "not a picture")

    def test_each_file_exits_as_it_does_alone(self):
        for path in (self.good, self.blank, self.gone, self.loop, self.tiff, self.text):
            with self.subTest(path=os.path.basename(path)):
                alone = run(["decode", path])
                batch = run(["decode", "-j", "2", path])
                self.assertEqual(batch.returncode, alone.returncode, batch.stderr)
        r = run(["decode", "-j", "2", "--json", self.good, self.blank, self.gone, self.tiff])
        self.assertEqual(r.returncode, 6)
        self.assertEqual(len(r.stdout.splitlines()), 4)

    def test_quiet_and_the_pixel_limit(self):
        r = run(["decode", "-q", "-j", "2", self.gone, self.text])
        self.assertEqual((r.returncode, r.stderr), (3, b""))
        r = run(["decode", "-j", "2", "--json", "--max-pixels", "100", self.good])
        self.assertEqual(r.returncode, 2)
        self.assertIn("--max-pixels raises the limit", json.loads(r.stdout)["message"])
        r = run(["decode", "-j", "2", "--json", "--max-pixels", "100000000", self.good])
        self.assertEqual((r.returncode, json.loads(r.stdout)["text"]), (0, "in a batch"))

    def test_structured_append_parts_join_as_they_do_alone(self):
        text = "a message in three parts, joined in a batch as it is alone"
        r = run(["encode", "--parts", "3", "-o", self.path("part.png"), text])
        self.assertEqual(r.returncode, 0, r.stderr)
        parts = [self.path("part-%d.png" % i) for i in (1, 2, 3)]
        r = run(["decode", "-j", "2", "--json"] + parts)
        joined = json.loads(r.stdout.splitlines()[-1])
        self.assertEqual((r.returncode, joined["joined"], joined["text"]), (0, True, text))
        r = run(["decode", "-j", "2"] + parts)
        self.assertEqual((r.returncode, r.stdout), (0, text.encode() + b"\n"))
        r = run(["decode", "-j", "2", "--json", parts[0], parts[2]])
        self.assertEqual(r.returncode, run(["decode", parts[0], parts[2]]).returncode)
        self.assertEqual(json.loads(r.stdout.splitlines()[-1])["message"], "part 2 of 3 missing")

    def test_a_walk_gives_a_line_for_every_picture_name(self):
        os.mkfifo(self.path("pipe.png"))
        r = run(["decode", "-r", "--json", self.dir], timeout=60)  # the FIFO has no writer: it must not be opened
        records = {os.path.basename(x["file"]): x for x in map(json.loads, r.stdout.splitlines())}
        self.assertEqual(sorted(records), ["blank.png", "gone.png", "good.png", "loop.png", "pipe.png", "text.png"])
        self.assertEqual(records["gone.png"]["message"], "no such file")
        self.assertIn("symbolic links", records["loop.png"]["message"])
        self.assertIn("FIFO", records["pipe.png"]["message"])
        self.assertEqual(r.returncode, 5)



class RawEverySymbol(Qr2dTest):
    """--raw gives every symbol of a picture, as zbarimg --raw does; one
    symbol's bytes stay exactly as they are."""

    def test_two_symbols_a_line_each(self):
        self.need("convert")
        one = self.encode_png("first text", "one.png")
        two = self.encode_png("second text", "two.png")
        both = self.path("both.png")
        subprocess.run(["convert", one, two, "+append", both], check=True)
        r = run(["decode", "--raw", both])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(r.stdout.split(b"\n")), [b"first text", b"second text"])
        if have("zbarimg"):
            theirs = subprocess.run(["zbarimg", "--raw", "-q", both], stdout=subprocess.PIPE, timeout=60).stdout
            self.assertEqual(sorted(r.stdout.split(b"\n")), sorted(theirs.splitlines()))
        self.assertEqual(run(["decode", "--raw", one]).stdout, b"first text")


class OneSchemaInBothModes(Qr2dTest):
    """-j and -r print what plain qr2d decode prints, text lines or --json
    records alike: one record a symbol with its file, one with ok false for
    a file without a symbol; every field of them named in the README."""

    def setUp(self):
        super().setUp()
        self.need("convert")
        one = self.encode_png("first text", "one.png")
        two = self.encode_png("second text", "two.png", "--eci", "iso-8859-5")
        self.both = self.path("both.png")
        subprocess.run(["convert", one, two, "+append", self.both], check=True)
        self.blank = self.path("blank.png")
        subprocess.run(["convert", "-size", "60x60", "xc:white", self.blank], check=True)
        r = run(["encode", "--parts", "2", "-o", self.path("part.png"), "joined in the end, whatever the mode"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.files = [self.both, one, self.blank, self.path("missing.png"), self.write("notes.png", "text"),
                      self.path("part-1.png"), self.path("part-2.png")]

    def test_batch_prints_what_plain_prints(self):
        for form in ([], ["--json"], ["-q"]):
            for files in (self.files, self.files[:1], [self.blank]):
                with self.subTest(form=form, files=len(files)):
                    plain = run(["decode"] + form + files)
                    for batch in (["-j", "3"], ["-r"]):
                        got = run(["decode"] + batch + form + files)
                        self.assertEqual((got.returncode, got.stdout, got.stderr),
                                         (plain.returncode, plain.stdout, plain.stderr), batch)

    def test_a_record_a_symbol_each_with_its_file(self):
        records = [json.loads(line) for line in run(["decode", "-j", "2", "--json"] + self.files).stdout.splitlines()]
        by_file = {}
        for record in records:
            by_file.setdefault(record.get("file"), []).append(record)
        self.assertEqual(sorted(r["text"] for r in by_file[self.both]), ["first text", "second text"])
        self.assertEqual([r["ok"] for r in by_file[self.blank]], [False])
        self.assertEqual([r["ok"] for r in by_file[self.path("missing.png")]], [False])
        self.assertTrue(all("symbols" not in r for r in records))
        self.assertEqual([r["text"] for r in records if r.get("joined")], ["joined in the end, whatever the mode"])

    def test_every_field_is_in_the_readme(self):
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md"),
                  encoding="utf-8") as f:
            readme = f.read()
        records = [json.loads(line) for line in run(["decode", "--json"] + self.files).stdout.splitlines()]
        fields = set()
        for record in records:
            fields |= set(record)
            for segment in record.get("segments", []):
                fields |= set(segment)
            fields |= set(record.get("structured_append", {}))
        self.assertGreaterEqual(fields, {"file", "ok", "text", "code", "message", "eci", "corners", "joined", "files",
                                         "structured_append", "position"})
        for field in sorted(fields):
            self.assertTrue("`%s`" % field in readme, field + " is not in the README")


if __name__ == "__main__":
    unittest.main()
