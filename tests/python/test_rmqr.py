# SPDX-License-Identifier: Apache-2.0
"""rMQR through the Python module: sizes by name and by shape, the modules
equal to zint's symbol of the same text and size, the pictures at rMQR's
quiet zone of two, and the options rMQR has not."""
import io
import shutil
import subprocess

import numpy as np
import pytest
import qr2d

PIL = pytest.importorskip("PIL.Image")

# zint's --vers numbers the 32 sizes in this order, as Matrix.version does.
SIZES = [(h, w) for h, ws in [(7, (43, 59, 77, 99, 139)), (9, (43, 59, 77, 99, 139)),
                               (11, (27, 43, 59, 77, 99, 139)), (13, (27, 43, 59, 77, 99, 139)),
                               (15, (43, 59, 77, 99, 139)), (17, (43, 59, 77, 99, 139))] for w in ws]


def zint_modules(text, version, level):
    """zint's rMQR symbol as a height x width array (zint --dump: hex digits, 4 modules each)."""
    r = subprocess.run(["zint", "-b", "145", "--dump", "--vers", str(version), "--secure",
                        "2" if level == "M" else "4", "-d", text], capture_output=True, check=True)
    rows = [line.replace(" ", "") for line in r.stdout.decode().splitlines() if line.strip()]
    h, w = SIZES[version - 1]
    return np.array([[(int(row[c // 4], 16) >> (3 - c % 4)) & 1 for c in range(w)] for row in rows], np.uint8)


def test_sizes_by_name_and_shape():
    for version, (h, w) in enumerate(SIZES, 1):
        m = qr2d.encode("12345", symbology="rmqr", version="R%dx%d" % (h, w))
        assert (m.symbology, m.version, m.version_name, m.width, m.height, m.size) == \
            ("rMQRCode", version, "R%dx%d" % (h, w), w, h, 0)
        assert np.asarray(m).shape == (h, w)
    text = "rectangular Micro QR"
    low, narrow = (qr2d.encode(text, symbology="rmqr", rmqr_shape=s) for s in ("low", "narrow"))
    assert low.height <= narrow.height and narrow.width <= low.width
    assert (low.width, low.height) != (narrow.width, narrow.height)
    assert repr(low) == "<qr2d.Matrix rMQR %s level=M>" % low.version_name


@pytest.mark.skipif(shutil.which("zint") is None, reason="zint is not installed")
def test_modules_equal_zints():
    for text, version, level in [("0123456789", 3, "M"), ("HELLO RMQR", 12, "H"), ("hello, rMQR", 20, "M"),
                                 ("漢字", 17, "H"), ("x" * 70, 32, "H")]:
        m = qr2d.encode(text, symbology="rmqr", version="R%dx%d" % SIZES[version - 1], level=level)
        assert np.array_equal(np.asarray(m), zint_modules(text, version, level)), (text, version, level)


def test_pictures_have_the_quiet_zone_of_two():
    m = qr2d.encode("RMQR 23941", symbology="rmqr", version="R9x59", level="H")
    for margin, expected in [(None, 2), (0, 0), (6, 6)]:
        picture = np.asarray(PIL.open(io.BytesIO(m.to_png(module_size=3, margin=margin))).convert("L"))
        assert picture.shape == ((m.height + 2 * expected) * 3, (m.width + 2 * expected) * 3)
        sampled = picture[expected * 3 + 1::3, expected * 3 + 1::3][:m.height, :m.width] < 128
        assert np.array_equal(sampled, np.asarray(m).astype(bool))
    bmp = PIL.open(io.BytesIO(m.to_bmp(module_size=2)))
    assert bmp.size == ((m.width + 4) * 2, (m.height + 4) * 2)
    assert 'viewBox="0 0 %d %d"' % (m.width + 4, m.height + 4) in m.to_svg()
    assert len(m.to_text("blocks").splitlines()) == (m.height + 4 + 1) // 2
    assert m.to_text().splitlines() == ["".join(str(v) for v in row) for row in np.asarray(m)]
    square = qr2d.encode("QR Code keeps four")
    assert square.symbology == "QRCode" and square.width == square.height == square.size
    assert 'viewBox="0 0 %d %d"' % (square.size + 8, square.size + 8) in square.to_svg()


@pytest.mark.parametrize("options", [dict(version="R13x78"), dict(version="R7x43", level="H", data="x" * 20),
                                     dict(level="L"), dict(mask=1), dict(min_version=2), dict(eci="utf-8"),
                                     dict(mode="hanzi"), dict(rmqr_shape="tall"), dict(symbology="microqr", level="H"),
                                     dict(symbology="aztec"), dict(symbology="qr", version="R13x77")])
def test_refusals(options):
    data = options.pop("data", "x")
    options.setdefault("symbology", "rmqr")
    with pytest.raises(ValueError):
        qr2d.encode(data, **options)


def test_every_kind_read_back_from_one_picture():
    """A QR Code, a Micro QR and an rMQR symbol side by side, each read once with its kind."""
    symbols = {"QRCode": qr2d.encode("QR beside the others", level="M"),
               "MicroQRCode": qr2d.encode("12345", symbology="microqr", version="M2"),
               "rMQRCode": qr2d.encode("rMQR 42", symbology="rmqr", version="R11x43")}
    pictures = [np.asarray(PIL.open(io.BytesIO(m.to_png(module_size=4))).convert("L")) for m in symbols.values()]
    height = max(p.shape[0] for p in pictures)
    page = np.hstack([np.pad(p, ((0, height - p.shape[0]), (0, 12)), constant_values=255) for p in pictures])
    read = {s.symbology: s for s in qr2d.decode(np.ascontiguousarray(page))}
    assert sorted(read) == sorted(symbols)
    for kind, m in symbols.items():
        assert read[kind].version_name == m.version_name
    assert read["rMQRCode"].text == "rMQR 42" and read["MicroQRCode"].text == "12345"
    assert read["rMQRCode"].record()["symbology"] == "rMQRCode"
