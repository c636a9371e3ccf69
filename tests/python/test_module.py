"""The qr2d Python module: every input form reads alike, bad input raises,
encode round-trips through decode and through PIL."""
import io
import sys
import threading

import numpy as np
import pytest
import qr2d

PIL = pytest.importorskip("PIL.Image")


def draw(matrix, scale=4, quiet=4, ink=(0, 0, 0), paper=(255, 255, 255)):
    """The matrix as an H x W x 3 RGB picture."""
    dark = np.kron(np.asarray(matrix), np.ones((scale, scale), np.uint8)).astype(bool)
    dark = np.pad(dark, quiet * scale, constant_values=False)
    picture = np.empty(dark.shape + (3,), np.uint8)
    picture[dark] = ink
    picture[~dark] = paper
    return picture


def summary(symbols):
    return [(s.text, s.bytes, s.version, s.level, s.mask, s.corners) for s in symbols]


@pytest.fixture(scope="module")
def grey():
    return draw(qr2d.encode("every form alike", level="Q"))[:, :, 1].copy()


def forms(grey):
    rgb = np.stack([grey] * 3, axis=-1)
    rgba = np.concatenate([rgb, np.full(grey.shape + (1,), 255, np.uint8)], axis=-1)
    padded = np.zeros((grey.shape[0], grey.shape[1] + 7), np.uint8)
    padded[:, : grey.shape[1]] = grey
    wide = np.zeros(rgb.shape[:2] + (5,), np.uint8)
    wide[:, :, 1:4] = rgb
    return {
        "grey H x W x 1": grey[:, :, None],
        "RGB": rgb,
        "RGBA": rgba,
        "padded rows": padded[:, : grey.shape[1]],
        "Fortran order": np.asfortranarray(rgb),
        "channels inside wider pixels": wide[:, :, 1:4],
        "PIL L": PIL.fromarray(grey),
        "PIL RGB": PIL.fromarray(rgb),
        "PIL RGBA": PIL.fromarray(rgba),
        "PIL P": PIL.fromarray(rgb).convert("P"),
        "PIL 1": PIL.fromarray(grey).convert("1"),
        "PIL LA": PIL.fromarray(grey).convert("LA"),
    }


def test_every_form_reads_as_the_grey_array(grey):
    reference = summary(qr2d.decode(grey))
    assert len(reference) == 1 and reference[0][0] == "every form alike"
    for name, image in forms(grey).items():
        assert summary(qr2d.decode(image)) == reference, name


def test_a_reused_decoder_reads_alike(grey):
    decoder = qr2d.Decoder()
    first = summary(decoder.decode(grey))
    assert summary(decoder.decode(np.stack([grey] * 3, axis=-1))) == first
    assert summary(decoder.decode(grey, try_harder=False)) == first


def test_symbol_fields():
    symbols = qr2d.decode(draw(qr2d.encode("12345", level="H", mask=5)))
    assert len(symbols) == 1
    s = symbols[0]
    assert (s.text, s.bytes, s.level, s.mask, s.version) == ("12345", b"12345", "H", 5, 1)
    assert s.corrected_codewords == 0 and not s.mirrored
    assert [(g.mode, g.count, g.bytes, g.eci) for g in s.segments] == [("numeric", 5, b"12345", None)]
    assert s.structured_append is None and s.fnc1 is None and s.application_indicator is None
    assert s.symbology_identifier == "]Q1"
    (x0, y0), _, (x2, y2), _ = s.corners
    assert abs(x0 - 16) < 6 and abs(y0 - 16) < 6 and abs(x2 - 16 - 84) < 6 and abs(y2 - 16 - 84) < 6


def test_nothing_readable_is_an_empty_list():
    assert qr2d.decode(np.full((40, 60), 255, np.uint8)) == []
    assert qr2d.decode(np.zeros((1, 1), np.uint8)) == []


@pytest.mark.parametrize(
    "image, error",
    [
        (np.zeros((20, 20), np.float32), TypeError),
        (np.zeros((20, 20), np.uint16), TypeError),
        ("not a picture", TypeError),
        (np.zeros((20, 20, 2), np.uint8), ValueError),
        (np.zeros((2, 20, 20, 3), np.uint8), ValueError),
        (np.zeros((20,), np.uint8), ValueError),
        (np.zeros((0, 20), np.uint8), ValueError),
    ],
)
def test_bad_input_raises(image, error):
    with pytest.raises(error):
        qr2d.decode(image)


@pytest.mark.parametrize(
    "data, kwargs, mode",
    [
        ("0123456789", {}, "numeric"),
        ("HTTP://EXAMPLE.COM/A", {"level": "L"}, "alphanumeric"),
        ("Grüße", {"level": "q"}, "byte"),
        (b"\x00\xffraw", {"level": "H"}, "byte"),
        ("007", {"mode": "byte"}, "byte"),
        ("汉字", {"mode": "hanzi"}, "hanzi"),
    ],
)
def test_encode_round_trip(data, kwargs, mode):
    m = qr2d.encode(data, **kwargs)
    assert isinstance(m, np.ndarray) and m.dtype == np.uint8 and m.shape == (m.version * 4 + 17,) * 2
    assert set(np.unique(m)) <= {0, 1}
    symbols = qr2d.decode(draw(m))
    assert len(symbols) == 1
    s = symbols[0]
    expected = data if isinstance(data, bytes) else data.encode("gb2312" if mode == "hanzi" else "utf-8")
    assert s.bytes == expected
    assert s.segments[0].mode == mode
    assert s.level == kwargs.get("level", "M").upper() and s.mask == m.mask


def test_matrix_pictures_read_back():
    m = qr2d.encode("pictures of the matrix", level="M")
    png = m.to_png(module_size=3, margin=4)
    picture = PIL.open(io.BytesIO(png))
    assert picture.size == ((m.shape[0] + 8) * 3,) * 2
    assert qr2d.decode(picture)[0].text == "pictures of the matrix"
    bmp = PIL.open(io.BytesIO(m.to_bmp(2, 2)))
    assert qr2d.decode(bmp)[0].text == "pictures of the matrix"
    assert m.to_svg().lstrip().startswith("<?xml") and "<svg" in m.to_svg()
    digits = m.to_text().splitlines()
    assert digits[0][:7] == "1111111" and len(digits) == m.shape[0]
    assert np.array_equal(np.array([[int(c) for c in row] for row in digits], np.uint8), m)
    assert len(m.to_text("blocks", margin=0).splitlines()) == (m.shape[0] + 1) // 2


@pytest.mark.parametrize(
    "args, kwargs",
    [
        (("x" * 3000,), {"level": "H"}),
        (("12a",), {"mode": "numeric"}),
        (("x",), {"level": "Z"}),
        (("x",), {"mode": "morse"}),
        (("x",), {"mask": 8}),
    ],
)
def test_encode_refusals_raise_value_error(args, kwargs):
    with pytest.raises(ValueError):
        qr2d.encode(*args, **kwargs)


def test_encode_takes_text_or_bytes_only():
    with pytest.raises(TypeError):
        qr2d.encode(12345)
    with pytest.raises(ValueError):
        qr2d.encode("x").to_png(module_size=0)


def test_threads_decode_at_once():
    pictures = [draw(qr2d.encode(f"thread {i}" + "x" * 10 * i)) for i in range(6)]
    results = {}

    def work(t):
        decoder = qr2d.Decoder() if t % 2 else None  # half share nothing, half reuse their own
        for round in range(3):
            for i, p in enumerate(pictures):
                symbols = decoder.decode(p) if decoder else qr2d.decode(p)
                results[(t, round, i)] = symbols[0].text if symbols else None

    threads = [threading.Thread(target=work, args=(t,)) for t in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(results) == 8 * 3 * 6
    for (t, round, i), text in results.items():
        assert text == f"thread {i}" + "x" * 10 * i


def test_decode_releases_the_gil():
    """With a switch interval longer than the test, a thread gives up the GIL
    only where it blocks or releases it. The main thread, woken as the
    decoding thread starts, runs before that thread records the decode's end
    only if decode released the GIL. Holding it, no attempt could see that;
    releasing it, an attempt misses only when the main thread is not even
    scheduled during a whole decode of a large picture of noise, so a few
    attempts are allowed."""
    noise = np.random.default_rng(7).integers(0, 256, size=(1400, 1400), dtype=np.uint8)
    previous = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        for _ in range(5):
            state = {"done": False}

            def work():
                qr2d.decode(noise)
                state["done"] = True

            thread = threading.Thread(target=work)
            thread.start()
            ran_meanwhile = not state["done"]
            thread.join()
            if ran_meanwhile:
                break
    finally:
        sys.setswitchinterval(previous)
    assert ran_meanwhile


def test_every_symbol_of_a_sheet_unless_fewer_are_asked_for():
    texts = [f"label {i}" for i in range(9)]
    tiles = [draw(qr2d.encode(t))[:, :, 1] for t in texts]
    side = max(t.shape[0] for t in tiles)
    tiles = [np.pad(t, ((0, side - t.shape[0]), (0, side - t.shape[1])), constant_values=255) for t in tiles]
    sheet = np.block([[tiles[3 * r + c] for c in range(3)] for r in range(3)]).astype(np.uint8)
    assert sorted(s.text for s in qr2d.decode(sheet)) == texts
    assert len(qr2d.decode(sheet, max_symbols=1)) == 1
    assert len(qr2d.Decoder().decode(sheet, max_symbols=4)) == 4
    with pytest.raises(ValueError):
        qr2d.decode(sheet, max_symbols=0)


@pytest.mark.parametrize("mode", ["I", "I;16"])
def test_sixteen_bit_pictures_read_by_their_upper_byte(mode):
    # Ink and paper well inside 16 bits: PIL's own conversion to 8 bits clips both to white.
    dark = np.kron(np.asarray(qr2d.encode("sixteen bits")), np.ones((4, 4), np.uint8)).astype(bool)
    dark = np.pad(dark, 16, constant_values=False)
    levels = np.where(dark, 10000, 50000)
    image = PIL.fromarray(levels.astype(np.int32 if mode == "I" else np.uint16), mode=mode)
    assert [s.text for s in qr2d.decode(image)] == ["sixteen bits"]


def test_a_picture_larger_than_max_pixels_is_refused_before_it_is_copied():
    # Ten thousand million pixels that take one byte: a copy would take gigabytes.
    huge = np.lib.stride_tricks.as_strided(np.zeros(1, np.uint8), shape=(100000, 100000), strides=(0, 0))
    with pytest.raises(ValueError, match="max_pixels"):
        qr2d.decode(huge)
    picture = draw(qr2d.encode("within the limit"))[:, :, 1].copy()
    with pytest.raises(ValueError, match="max_pixels"):
        qr2d.decode(picture, max_pixels=picture.size - 1)
    assert [s.text for s in qr2d.Decoder().decode(picture, max_pixels=picture.size)] == ["within the limit"]
    with pytest.raises(ValueError):
        qr2d.decode(picture, max_pixels=0)
