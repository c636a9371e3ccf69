# SPDX-License-Identifier: Apache-2.0
"""Micro QR through the Python module: every version by name at the levels it
has, the modules equal to qr2d encode -M's (which the C++ tests read back with
our Micro QR decoder), the PNG read by zxing-cpp's ZXingReader, the pictures at
the quiet zone of two, and the options Micro QR has not."""
import io
import os
import shutil
import subprocess
import tempfile

import numpy as np
import pytest
import qr2d

PIL = pytest.importorskip("PIL.Image")

CLI = os.environ.get("QR2D_CLI")
LEVELS = {"M1": "L", "M2": "LM", "M3": "LM", "M4": "LMQ"}


def cli_modules(text, *args):
    r = subprocess.run([CLI, "encode", "-M", "--matrix", *args, text], capture_output=True, check=True)
    return np.array([[int(c) for c in line] for line in r.stdout.decode().split()], np.uint8)


def test_every_version_and_level():
    for version, levels in LEVELS.items():
        for level in levels:
            m = qr2d.encode("2024", symbology="microqr", version=version, level=level)
            side = 2 * int(version[1]) + 9
            assert (m.symbology, m.version, m.version_name, m.level, m.size, m.width, m.height) == \
                ("MicroQRCode", int(version[1]), version, level, side, side, side)
            assert 0 <= m.mask <= 3
            assert repr(m) == "<qr2d.Matrix Micro QR %s level=%s>" % (version, level)
    assert qr2d.encode("12345", symbology="microqr", level="L").version_name == "M1"
    assert qr2d.encode("HELLO", symbology="microqr").version_name == "M2"
    assert qr2d.encode("hello", symbology="microqr", version="m4", mask=2).mask == 2


@pytest.mark.skipif(not CLI, reason="the qr2d program is not built")
def test_modules_equal_the_commands():
    for text, options, args in [("12345", dict(level="L"), ["-l", "L"]),
                                ("漢字ab1234", dict(version="M3", level="L"), ["-v", "3", "-l", "L"]),
                                ("micro 12", dict(level="Q"), ["-l", "Q"]),
                                ("mask", dict(version="M4", mask=1), ["-v", "M4", "--mask", "1"]),
                                ("1234", dict(mode="byte"), ["--mode", "byte"])]:
        m = qr2d.encode(text, symbology="microqr", **options)
        assert np.array_equal(np.asarray(m), cli_modules(text, *args)), (text, options)


@pytest.mark.skipif(shutil.which("ZXingReader") is None, reason="ZXingReader is not installed")
def test_zxing_reads_the_png():
    for text, version, level in [("31415", "M1", "L"), ("AB-42", "M2", "M"), ("Grüße", "M3", "L"),
                                 ("micro 12", "M4", "Q")]:
        m = qr2d.encode(text, symbology="microqr", version=version, level=level)
        with tempfile.NamedTemporaryFile(suffix=".png") as f:
            f.write(m.to_png(module_size=6))
            f.flush()
            r = subprocess.run(["ZXingReader", "-format", "MicroQRCode", "-bytes", f.name], capture_output=True)
        assert r.stdout == text.encode(), (text, version, r.stdout)


def test_pictures_have_the_quiet_zone_of_two():
    m = qr2d.encode("MICRO QR", symbology="microqr", version="M3")
    for margin, expected in [(None, 2), (0, 0), (5, 5)]:
        picture = np.asarray(PIL.open(io.BytesIO(m.to_png(module_size=3, margin=margin))).convert("L"))
        assert picture.shape == ((m.size + 2 * expected) * 3,) * 2
        sampled = picture[expected * 3 + 1::3, expected * 3 + 1::3][:m.size, :m.size] < 128
        assert np.array_equal(sampled, np.asarray(m).astype(bool))
    assert PIL.open(io.BytesIO(m.to_bmp(module_size=2))).size == ((m.size + 4) * 2,) * 2
    assert 'viewBox="0 0 %d %d"' % (m.size + 4, m.size + 4) in m.to_svg()
    assert len(m.to_text("blocks").splitlines()) == (m.size + 4 + 1) // 2


@pytest.mark.parametrize("options", [dict(version="M5"), dict(version="R7x43"), dict(version="3"),
                                     dict(level="H"), dict(version="M1", level="M"), dict(version="M3", level="Q"),
                                     dict(mask=4), dict(min_version=2), dict(eci="utf-8"), dict(mode="hanzi"),
                                     dict(version="M1", level="L", data="123456"),
                                     dict(version="M2", data="bytes"), dict(data="7" * 40)])
def test_refusals(options):
    data = options.pop("data", "1")
    with pytest.raises(ValueError):
        qr2d.encode(data, symbology="microqr", **options)
