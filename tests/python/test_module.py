# SPDX-License-Identifier: Apache-2.0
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
    dark = np.kron(matrix.modules, np.ones((scale, scale), np.uint8)).astype(bool)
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
        (bytearray(b"\x00\xffraw"), {}, "byte"),
        (memoryview(b"\x00\xffraw"), {}, "byte"),
        ("007", {"mode": "byte"}, "byte"),
        ("ABC", {"mode": "alnum"}, "alphanumeric"),
        ("汉字", {"mode": "hanzi"}, "hanzi"),
        ("汉字", {"mode": "chinese"}, "hanzi"),
        ("漢字", {"mode": "kanji"}, "kanji"),
        ("漢字".encode("shift_jis"), {"mode": "kanji"}, "kanji"),
        ("漢字かな", {}, "kanji"),
    ],
)
def test_encode_round_trip(data, kwargs, mode):
    m = qr2d.encode(data, **kwargs)
    assert m.size == m.version * 4 + 17 and m.modules.shape == (m.size,) * 2 and m.modules.dtype == np.uint8
    assert set(np.unique(m.modules)) <= {0, 1}
    symbols = qr2d.decode(draw(m))
    assert len(symbols) == 1
    s = symbols[0]
    if isinstance(data, str):
        expected = data.encode({"hanzi": "gb2312", "kanji": "shift_jis"}.get(mode, "utf-8"))
    else:
        expected = bytes(data)
    assert s.bytes == expected
    assert [g.mode for g in s.segments] == [mode]
    assert s.level == kwargs.get("level", "M").upper() and s.mask == m.mask


def test_matrix_pictures_read_back():
    m = qr2d.encode("pictures of the matrix", level="M")
    png = m.to_png(module_size=3, margin=4)
    picture = PIL.open(io.BytesIO(png))
    assert picture.size == ((m.size + 8) * 3,) * 2
    assert qr2d.decode(picture)[0].text == "pictures of the matrix"
    bmp = PIL.open(io.BytesIO(m.to_bmp(2, 2)))
    assert qr2d.decode(bmp)[0].text == "pictures of the matrix"
    assert m.to_svg().lstrip().startswith("<?xml") and "<svg" in m.to_svg()
    digits = m.to_text().splitlines()
    assert digits[0][:7] == "1111111" and len(digits) == m.size
    assert np.array_equal(np.array([[int(c) for c in row] for row in digits], np.uint8), m.modules)
    assert len(m.to_text("blocks", margin=0).splitlines()) == (m.size + 1) // 2


def test_a_matrix_draws_what_it_holds():
    m = qr2d.encode("Hello")
    assert not isinstance(m, np.ndarray)
    assert isinstance(m.modules.sum(), np.integer)
    with pytest.raises(ValueError):
        m.modules[0, 0] = 0  # read-only: the pictures draw these very modules
    with pytest.raises(ValueError):
        m.modules.setflags(write=True)
    copy = np.array(m)  # a plain array to change, which has no pictures
    copy[:] = 0
    assert type(copy) is np.ndarray and not hasattr(copy, "to_png")
    assert np.array_equal(np.asarray(m), m.modules) and m.modules.any()
    drawn = np.asarray(PIL.open(io.BytesIO(m.to_png(module_size=1, margin=0))).convert("L"))
    assert np.array_equal(drawn == 0, m.modules == 1)
    assert qr2d.decode(PIL.open(io.BytesIO(m.to_png())))[0].text == "Hello"


def test_picture_colours_and_ranges():
    m = qr2d.encode("colours")
    rgb = PIL.open(io.BytesIO(m.to_png(2, 1, dark="000080", light=(255, 255, 224))))
    assert rgb.mode == "RGB" and rgb.getpixel((0, 0)) == (255, 255, 224) and rgb.getpixel((2, 2)) == (0, 0, 128)
    assert PIL.open(io.BytesIO(m.to_png(light="#FFFFFF00"))).mode == "RGBA"
    assert 'fill="#FF0000" fill-opacity="0.502"' in m.to_svg(dark="FF000080")
    assert 'width="290"' in m.to_svg(module_size=10)  # (21 + 2 x 4) x 10
    assert qr2d.decode(PIL.open(io.BytesIO(m.to_bmp(100, 0))))[0].text == "colours"
    m.to_svg(100, module_size=100)
    for bad in [lambda: m.to_png(module_size=0), lambda: m.to_png(module_size=101), lambda: m.to_bmp(margin=101),
                lambda: m.to_svg(-1), lambda: m.to_png(dark="black"), lambda: m.to_png(dark=(0, 0, 256)),
                lambda: m.to_bmp(dark="00000080")]:
        with pytest.raises(ValueError):
            bad()


def test_encode_options_reach_the_symbol():
    assert qr2d.encode("hi", min_version=10).version == 10
    for eci, number in [("iso-8859-1", 3), ("UTF-8", 26), (26, 26), (7, 7)]:
        (s,) = qr2d.decode(draw(qr2d.encode("Привет" if number == 7 else "Grüße", eci=eci)))
        assert s.text == ("Привет" if number == 7 else "Grüße") and [g.eci for g in s.segments] == [number]
    # The shortest mix, as qr2d encode writes it.
    (s,) = qr2d.decode(draw(qr2d.encode("ABCDEFGH 0123456789012345 and bytes")))
    assert [g.mode for g in s.segments] == ["alphanumeric", "numeric", "byte"]
    assert np.array_equal(qr2d.encode(b"same").modules, qr2d.encode("same").modules)
    assert np.array_equal(qr2d.encode(memoryview(b"same")).modules, qr2d.encode(bytearray(b"same")).modules)


def test_structured_append_series():
    text = "A message in three symbols, one parity for all: 0123456789 ABCDEF"
    parts = qr2d.encode_structured_append(text, 3, level="Q")
    parity = 0
    for c in text.encode():
        parity ^= c
    assert [p.structured_append for p in parts] == [qr2d.StructuredAppend(i, 3, parity) for i in (1, 2, 3)]
    assert parts[0].structured_append.position == 1 and parts[0].structured_append.total == 3
    read = [qr2d.decode(draw(p))[0] for p in parts]
    assert [s.structured_append for s in read] == [p.structured_append for p in parts]
    assert "".join(s.text for s in read) == text
    assert qr2d.encode("x").structured_append is None
    for args in [(text, 1), (text, 17), ("ab", 3)]:
        with pytest.raises(ValueError):
            qr2d.encode_structured_append(*args)


# One character more than a version holds takes the next version: segno,
# forced to the same single mode, chooses as we do at each edge.
@pytest.mark.parametrize("level, mode, char", [("L", "numeric", "7"), ("Q", "alphanumeric", "Q"),
                                               ("M", "byte", "b"), ("H", "kanji", "漢")])
def test_capacity_edges_agree_with_segno(level, mode, char):
    segno = pytest.importorskip("segno")

    def ours(n):
        try:
            return qr2d.encode(char * n, level=level, mode=mode).version
        except ValueError:
            return 0

    def theirs(n):
        try:
            return segno.make_qr(char * n, error=level.lower(), mode=mode, boost_error=False).version
        except segno.DataOverflowError:
            return 0

    for version in (1, 2, 9, 10, 26, 27, 39, 40):
        low, high = 0, 7090  # ours(low) <= version < ours(high), or refused
        while high - low > 1:
            middle = (low + high) // 2
            v = ours(middle)
            low, high = (middle, high) if 0 < v <= version else (low, middle)
        assert ours(low) == theirs(low) == version, (version, low)
        assert ours(low + 1) == theirs(low + 1) == (0 if version == 40 else version + 1), (version, low)


@pytest.mark.parametrize(
    "args, kwargs",
    [
        (("x" * 3000,), {"level": "H"}),
        (("x" * 2954,), {"level": "L"}),
        (("12a",), {"mode": "numeric"}),
        (("x",), {"level": "Z"}),
        (("x",), {"mode": "morse"}),
        (("x",), {"mask": 8}),
        (("x",), {"min_version": 0}),
        (("x",), {"min_version": 41}),
        (("x",), {"eci": "klingon"}),
        (("x",), {"eci": 1000000}),
        (("漢",), {"eci": "iso-8859-1"}),
    ],
)
def test_encode_refusals_raise_value_error(args, kwargs):
    with pytest.raises(ValueError):
        qr2d.encode(*args, **kwargs)


def test_encode_takes_text_or_bytes_only():
    for data in (12345, None, ["x"], np.zeros(3, np.uint8)):
        with pytest.raises(TypeError):
            qr2d.encode(data)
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
    dark = np.kron(qr2d.encode("sixteen bits").modules, np.ones((4, 4), np.uint8)).astype(bool)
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


def test_a_decoder_reused_over_pictures_of_every_size_and_form_reads_each_as_a_fresh_one():
    # Its buffers grow to the largest picture and serve smaller ones after.
    pictures = [draw(qr2d.encode(f"loop {i}" + "x" * 40 * i, level="LMQH"[i % 4]), scale=2 + i % 5) for i in range(8)]
    pictures += [p[:, :, 0].copy() for p in pictures[::2]] + [np.full((900, 700), 255, np.uint8)]
    order = pictures + pictures[::-1]
    decoder = qr2d.Decoder()
    assert [summary(decoder.decode(p)) for p in order] == [summary(qr2d.decode(p)) for p in order]
    assert [len(decoder.decode(p, try_harder=False, max_symbols=1)) for p in pictures[:3]] == [1, 1, 1]


def test_records_are_what_qr2d_decode_json_prints():
    m = qr2d.encode("Grüße 12345678901234", eci="iso-8859-1", level="M")
    (record,) = qr2d.records(draw(m), "photo.png")
    assert list(record)[:2] == ["file", "ok"] and record["file"] == "photo.png" and record["ok"] is True
    assert (record["text"], record["bytes_hex"], record["level"], record["eci"]) == (
        "Grüße 12345678901234", "Grüße 12345678901234".encode("latin-1").hex(), "M", [3])
    assert record["segments"] == [{"mode": "eci", "count": 0}, {"mode": "byte", "count": 6},
                                  {"mode": "numeric", "count": 14}]
    assert record["symbology_identifier"] == "]Q2" and record["corrected"] == 0 and len(record["corners"]) == 4
    (symbol,) = qr2d.decode(draw(m))
    assert symbol.record("photo.png") == record == qr2d.Decoder().records(draw(m), file="photo.png")[0]
    (part,) = qr2d.records(draw(qr2d.encode_structured_append("汉字汉字汉字", 2, mode="hanzi")[1]))
    assert part["file"] == "-" and part["structured_append"] == {"position": 2, "total": 2, "parity": part["structured_append"]["parity"]}
    assert [s["mode"] for s in part["segments"]] == ["structured append", "chinese"]


def test_a_picture_without_a_symbol_is_one_record_with_the_reason():
    assert qr2d.records(np.full((60, 60), 255, np.uint8), "blank.png") == [
        {"file": "blank.png", "ok": False, "message": "no symbol found"}]
    with pytest.raises(ValueError, match="max_pixels"):
        qr2d.records(np.zeros((100, 100), np.uint8), "big.png", max_pixels=9999)
