# SPDX-License-Identifier: Apache-2.0
"""qr2d decode --json and qr2d scan --json say what a symbol's text holds:
symbols another encoder wrote (qrencode, segno's payloads) and the message
of joined structured-append parts give their "content" object beside the
text, which stays as it was."""

import json
import os
import shutil
import subprocess
import unittest

from cli_support import Qr2dTest, have, run

# Debian's Python, where python3-segno installs.
SEGNO_PYTHON = "/usr/bin/python3"


class ContentInJson(Qr2dTest):
    def qrencode_png(self, text, name):
        self.need("qrencode")
        p = self.path(name)
        subprocess.run(["qrencode", "-o", p, "-s", "4", "--", text], check=True, timeout=60)
        return p

    def decoded(self, picture):
        r = run(["decode", "--json", picture])
        self.assertEqual(r.returncode, 0, r.stderr)
        (record,) = [json.loads(line) for line in r.stdout.splitlines()]
        return record

    def test_a_wifi_symbol_by_qrencode(self):
        text = r'WIFI:T:WPA;S:Café \;Corner\\;P:s3cr\:et "x";H:true;;'
        record = self.decoded(self.qrencode_png(text, "wifi.png"))
        self.assertEqual(record["text"], text)
        self.assertEqual(record["content"], {"type": "wifi", "ssid": "Café ;Corner\\", "password": 's3cr:et "x"',
                                             "security": "WPA", "hidden": True})

    def test_empty_fields_are_left_out_and_lists_are_arrays(self):
        cases = [
            ("WIFI:S:Guest;;", {"type": "wifi", "ssid": "Guest", "hidden": False}),
            ("MECARD:N:Doe,Jane;TEL:+1 555 0100;TEL:+1 555 0199;;",
             {"type": "contact", "name": "Jane Doe", "phones": ["+1 555 0100", "+1 555 0199"]}),
            ("geo:48.2010,16.3695,183", {"type": "geo", "latitude": 48.201, "longitude": 16.3695, "altitude": 183}),
            ("SMSTO:+15551234567:", {"type": "sms", "number": "+15551234567"}),
            ("just words", {"type": "text"}),
        ]
        for text, content in cases:
            with self.subTest(text=text):
                record = self.decoded(self.qrencode_png(text, "c.png"))
                self.assertEqual((record["text"], record["content"]), (text, content))

    def test_segno_payloads_written_by_qr2d_encode(self):
        """segno's helpers write the payloads; qr2d encode the symbols."""
        if not os.path.exists(SEGNO_PYTHON) or subprocess.run([SEGNO_PYTHON, "-c", "import segno"]).returncode:
            self.skipTest("segno is not installed")
        script = ("import json, segno.helpers as h\n"
                  "print(json.dumps([h.make_vcard_data('Müller;Jörg', 'Jörg Müller', phone=['+49 30 1', '+49 30 2'],"
                  " email='j@example.de', org='ACME', city='Berlin', country='DE'),"
                  " h.make_make_email_data(to='a@example.org', subject='Hi & bye', body='Zeile 1\\nZeile 2')]))")
        vcard, email = json.loads(subprocess.run([SEGNO_PYTHON, "-c", script], capture_output=True, check=True,
                                                 timeout=60).stdout)
        self.assertEqual(self.decoded(self.encode_png(vcard, "vcard.png"))["content"],
                         {"type": "contact", "name": "Jörg Müller", "phones": ["+49 30 1", "+49 30 2"],
                          "emails": ["j@example.de"], "addresses": ["Berlin, DE"], "organisation": "ACME"})
        self.assertEqual(self.decoded(self.encode_png(email, "email.png"))["content"],
                         {"type": "email", "to": ["a@example.org"], "subject": "Hi & bye", "body": "Zeile 1\nZeile 2"})

    def test_a_card_in_two_parts_is_understood_once_joined(self):
        card = "BEGIN:VCARD\nVERSION:3.0\nFN:Split Across Two\nTEL:+1 555 0100\nEND:VCARD"
        r = run(["encode", "--parts", "2", "-o", self.path("part.png"), card])
        self.assertEqual(r.returncode, 0, r.stderr)
        r = run(["decode", "--json", self.path("part-1.png"), self.path("part-2.png")])
        self.assertEqual(r.returncode, 0, r.stderr)
        (joined,) = [x for x in map(json.loads, r.stdout.splitlines()) if x.get("joined")]
        self.assertEqual(joined["content"], {"type": "contact", "name": "Split Across Two", "phones": ["+1 555 0100"]})

    def test_scan_gives_the_same_content(self):
        picture = self.encode_png("WIFI:T:WEP;S:lab;P:abc;;", "wifi.png", "-s", "6")
        folder = self.path("frames")
        os.mkdir(folder)
        for i in range(3):
            shutil.copy(picture, os.path.join(folder, "%02d.png" % i))
        r = run(["scan", "--camera", "replay:" + folder, "--oneshot", "--json", "--timeout", "20"], timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(json.loads(r.stdout)["content"], self.decoded(picture)["content"])
        self.assertEqual(json.loads(r.stdout)["content"]["ssid"], "lab")


if __name__ == "__main__":
    unittest.main()
