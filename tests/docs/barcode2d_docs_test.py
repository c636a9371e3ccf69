# SPDX-License-Identifier: Apache-2.0
"""barcode2d's installed documents against the real program: its manual
page names every option of --help, the desktop entry lists exactly the
picture types the program opens and passes desktop-file-validate, and the
AppStream record passes appstreamcli with the screenshot the README shows."""

import glob
import os
import shutil
import struct
import unittest
import xml.etree.ElementTree as ET

from docs_support import InstalledTree, groff_warnings, man_options, program_help, run

BARCODE2D = os.environ.get("BARCODE2D", "")
QR2D = os.environ.get("QR2D", "")
SOURCE = os.environ.get("QR_SOURCE_DIR", "")

# Picture types to try, each with its media type and the PIL format that
# writes it; TIFF stands for a type the program does not open.
PICTURE_TYPES = [
    ("image/bmp", "BMP", "bmp"),
    ("image/jpeg", "JPEG", "jpg"),
    ("image/png", "PNG", "png"),
    ("image/gif", "GIF", "gif"),
    ("image/webp", "WEBP", "webp"),
    ("image/tiff", "TIFF", "tif"),
]


def no_display_env():
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "offscreen"
    return env


class Barcode2dDocuments(InstalledTree):
    def desktop_entry(self):
        return self.installed("share/applications/barcode2d.desktop")

    def desktop_key(self, key):
        with open(self.desktop_entry(), encoding="utf-8") as f:
            for line in f:
                if line.startswith(key + "="):
                    return line.rstrip("\n").split("=", 1)[1]
        return None

    def test_the_manual_page_documents_every_option(self):
        page = self.installed("share/man/man1/barcode2d.1")
        real = program_help(BARCODE2D, env=no_display_env()).names()
        self.assertIn("--oneshot", real)
        self.assertSameOptions(man_options(page).get(("SH", "OPTIONS"), set()), real, "barcode2d(1) OPTIONS")
        warnings = groff_warnings(page)
        if warnings is not None:
            self.assertEqual(warnings, "")

    def test_the_desktop_entry_lists_every_picture_type_the_program_opens(self):
        try:
            from PIL import Image
        except ImportError:
            self.skipTest("no PIL (python3-pil)")
        listed = set(filter(None, (self.desktop_key("MimeType") or "").split(";")))
        symbol = os.path.join(self.work.name, "symbol.png")
        text = "Opened as a picture"
        r = run([QR2D, "encode", "-s", "8", "-o", symbol, text])
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        source = Image.open(symbol).convert("RGB")
        for media, kind, ending in PICTURE_TYPES:
            with self.subTest(type=media):
                picture = os.path.join(self.work.name, "symbol-picture." + ending)
                source.save(picture, kind)
                opened = run([BARCODE2D, "--oneshot", picture], env=no_display_env(), timeout=120)
                reads = opened.returncode == 0 and opened.stdout.decode().strip() == text
                self.assertEqual(media in listed, reads,
                                 "%s: listed %s, barcode2d read it: %s (%s)" %
                                 (media, media in listed, reads, opened.stderr.decode(errors="replace").strip()))
        self.assertEqual(sorted(listed - {m for m, _, _ in PICTURE_TYPES}), [], "types no case tries")

    def test_desktop_file_validate_has_nothing_to_say(self):
        if shutil.which("desktop-file-validate") is None:
            self.skipTest("no desktop-file-validate (desktop-file-utils)")
        r = run(["desktop-file-validate", self.desktop_entry()])
        self.assertEqual((r.returncode, r.stdout.decode() + r.stderr.decode()), (0, ""))

    def metainfo(self):
        found = glob.glob(os.path.join(self.prefix, "share/metainfo/*.metainfo.xml"))
        self.assertEqual(len(found), 1, "one AppStream record installed")
        return found[0]

    def test_appstreamcli_accepts_the_installed_record_and_its_desktop_entry(self):
        if shutil.which("appstreamcli") is None:
            self.skipTest("no appstreamcli (appstream)")
        self.metainfo()
        # The tree, so that the record's desktop entry is looked up too; no network here.
        r = run(["appstreamcli", "validate-tree", "--no-net", "--explain", self.prefix])
        self.assertEqual(r.returncode, 0, r.stdout.decode() + r.stderr.decode())

    def test_the_record_shows_the_screenshot_and_names_what_is_installed(self):
        root = ET.parse(self.metainfo()).getroot()
        self.assertEqual(os.path.basename(self.metainfo()), root.findtext("id") + ".metainfo.xml")
        self.assertEqual(root.findtext("launchable"), "barcode2d.desktop")
        image = root.find("screenshots/screenshot/image")
        self.assertIsNotNone(image, "no screenshot")
        self.assertTrue(image.text.endswith("/barcode2d.png"), image.text)
        with open(os.path.join(SOURCE, "docs/barcode2d.png"), "rb") as f:
            width, height = struct.unpack(">II", f.read(24)[16:24])  # the PNG header's IHDR
        self.assertEqual((image.get("width"), image.get("height")), (str(width), str(height)),
                         "the record's size of docs/barcode2d.png")
        for binary in root.iterfind("provides/binary"):
            self.installed("bin/" + binary.text)


if __name__ == "__main__":
    unittest.main()
