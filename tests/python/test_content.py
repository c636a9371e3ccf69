# SPDX-License-Identifier: Apache-2.0
"""Symbol.content says what a symbol's text holds, as qr2d decode --json's
"content" does: segno's helpers write the Wi-Fi, contact, place and e-mail
payloads from fields given, segno draws the symbols, and the fields read back
are the ones given, for samples and for generated sets of awkward names."""
import random

import numpy as np
import pytest
import qr2d

segno = pytest.importorskip("segno")
helpers = pytest.importorskip("segno.helpers")

# Characters each format escapes, beside names in other scripts.
AWKWARD = ";:\\\"' .-_@#+/=&?%"
SCRIPTS = ["ü", "é", "ß", "日本", "咖啡", "Жук", "한국", "🎉"]


def drawn(modules, scale=4, quiet=4):
    dark = np.kron(np.array(modules, np.uint8), np.ones((scale, scale), np.uint8)).astype(bool)
    dark = np.pad(dark, quiet * scale, constant_values=False)
    return np.where(dark, 0, 255).astype(np.uint8)


def picture(data):
    """segno's symbol of the payload, as UTF-8 bytes, drawn black on white."""
    return drawn(segno.make(data, encoding="utf-8", micro=False).matrix)


def content_of(data):
    (symbol,) = qr2d.decode(picture(data))
    assert symbol.text == data
    assert symbol.record()["content"] == symbol.content
    return symbol.content


def test_segno_payloads_read_back_as_given():
    cases = [
        (helpers.make_wifi_data(ssid="Café;Corner", password='p:w;d"', security="WPA", hidden=True),
         {"type": "wifi", "ssid": "Café;Corner", "password": 'p:w;d"', "security": "WPA", "hidden": True}),
        (helpers.make_wifi_data(ssid="Guest", password=None, security="nopass"),
         {"type": "wifi", "ssid": "Guest", "security": "nopass", "hidden": False}),
        (helpers.make_mecard_data(name="山田,太郎", phone=["03-1234-5678", "090-1234-5678"], email="taro@example.jp",
                                  url="https://example.jp", city="東京都", zipcode="100-0005"),
         {"type": "contact", "name": "山田 太郎", "phones": ["03-1234-5678", "090-1234-5678"],
          "emails": ["taro@example.jp"], "addresses": ["東京都, 100-0005"], "urls": ["https://example.jp"]}),
        (helpers.make_vcard_data("Lovelace;Ada", "Ada Lovelace", email=["ada@example.org", "a@example.net"],
                                 phone="+44 20 7946 0000", fax="+44 20 7946 0001", org="Analytical; Engines",
                                 url="https://ada.example", street="12 St James's Square", city="London",
                                 zipcode="SW1Y 4JH", country="UK", memo="Notes, many"),
         {"type": "contact", "name": "Ada Lovelace", "phones": ["+44 20 7946 0000", "+44 20 7946 0001"],
          "emails": ["ada@example.org", "a@example.net"],
          "addresses": ["12 St James's Square, London, SW1Y 4JH, UK"], "organisation": "Analytical; Engines",
          "urls": ["https://ada.example"]}),
        (helpers.make_geo_data(-33.8688197, 151.2092955),
         {"type": "geo", "latitude": -33.8688197, "longitude": 151.2092955}),
        (helpers.make_make_email_data(to=["a@example.org", "b@example.org"], cc="c@example.org", bcc="d@example.org",
                                      subject="a&b=c?d#e%f+g", body="Zeile 1\nZeile 2 €"),
         {"type": "email", "to": ["a@example.org", "b@example.org"], "cc": ["c@example.org"],
          "bcc": ["d@example.org"], "subject": "a&b=c?d#e%f+g", "body": "Zeile 1\nZeile 2 €"}),
        ("https://example.com/a?b=c", {"type": "url", "url": "https://example.com/a?b=c"}),
        ("Just some words", {"type": "text"}),
    ]
    for data, expected in cases:
        assert content_of(data) == expected, data


def words(rng, alphabet, low=1, high=16):
    """A name of awkward characters and other scripts, no space at either end."""
    pieces = [rng.choice(alphabet) for _ in range(rng.randint(low, high))]
    return ("x" + "".join(pieces) + "x").strip()


def test_generated_wifi_networks_come_back_exactly():
    rng = random.Random(20240315)
    alphabet = list(AWKWARD + ",abcXYZ019") + SCRIPTS
    for _ in range(60):
        given = {"ssid": words(rng, alphabet), "password": words(rng, alphabet) if rng.random() < 0.8 else None,
                 "security": rng.choice(["WPA", "WEP", "nopass", None]), "hidden": rng.random() < 0.5}
        expected = {"type": "wifi", "ssid": given["ssid"]}
        expected.update({k: given[k] for k in ("password", "security") if given[k]})
        expected["hidden"] = given["hidden"]
        assert content_of(helpers.make_wifi_data(**given)) == expected, given


def test_generated_contacts_come_back_exactly():
    rng = random.Random(1815)
    # segno writes MECARD's comma as N's separator, and no vCard escape for '\'.
    mecard_alphabet = list(AWKWARD + "abcXYZ") + SCRIPTS
    vcard_alphabet = list(AWKWARD.replace("\\", "") + ",abcXYZ") + SCRIPTS
    for _ in range(30):
        name = words(rng, mecard_alphabet)
        phones = ["+%d %d" % (rng.randint(1, 99), rng.randint(1000, 99999999)) for _ in range(rng.randint(1, 3))]
        email = words(rng, "abcxyz", 1, 8) + "@example.org"
        assert content_of(helpers.make_mecard_data(name=name, phone=phones, email=email)) == {
            "type": "contact", "name": name, "phones": phones, "emails": [email]}, name

        shown, org = words(rng, vcard_alphabet), words(rng, vcard_alphabet)
        assert content_of(helpers.make_vcard_data("Family;Given", shown, phone=phones, org=org)) == {
            "type": "contact", "name": shown, "phones": phones, "organisation": org}, shown


def test_content_is_beside_the_text():
    (symbol,) = qr2d.decode(drawn(qr2d.encode("WIFI:S:lab;T:WEP;P:abc;;").modules))
    assert symbol.text == "WIFI:S:lab;T:WEP;P:abc;;"
    assert symbol.content == {"type": "wifi", "ssid": "lab", "password": "abc", "security": "WEP", "hidden": False}
    (broken,) = qr2d.decode(drawn(qr2d.encode("WIFI:T:WEP;P:abc;;").modules))  # no network name
    assert (broken.text, broken.content) == ("WIFI:T:WEP;P:abc;;", {"type": "text"})
