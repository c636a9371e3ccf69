// SPDX-License-Identifier: Apache-2.0
// The Python module qr2d: decode NumPy arrays and PIL images; encoding is
// bound in encode_bindings.cpp.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/picture_limits.h"
#include "python/bindings.h"
#include "qr2d/qr2d.h"

using namespace qr2d::engine;

namespace py = pybind11;

namespace {

// A picture without a readable symbol gives []; its other failures raise (Raise).
bool IsInputError(qr2d::Error e) {
  // Read asks this to decide between raising and returning. The codes listed are the caller's
  // mistakes, or memory running out, and become exceptions; the rest stay in the Result, where
  // Decode turns them into [] and Records into a message. A code added to the library falls to the
  // default and is not raised until it is listed here.
  switch (e) {
    case qr2d::Error::NoPixels:
    case qr2d::Error::BadSize:
    case qr2d::Error::BadFormat:
    case qr2d::Error::BadStride:
    case qr2d::Error::BufferTooSmall:
    case qr2d::Error::BadOption:
    case qr2d::Error::OutOfMemory: return true;
    default: return false;
  }
}

// A NumPy array of unsigned bytes as the library sees it: H x W grey,
// H x W x 1 grey, H x W x 3 RGB or H x W x 4 RGBA. Any row stride; the
// pixels of a row must lie next to each other (else a contiguous copy is
// made).
struct ArrayPicture {
  py::array_t<std::uint8_t> array;  // keeps the pixels alive while the GIL is released
  // Points into array's memory, so it is set last, once array is final. Moving the struct keeps it
  // valid, because the NumPy object behind array stays the same.
  qr2d::ImageView view;
};

// Brings an image into a form the library reads, with the GIL held. A PIL image becomes a NumPy
// array and goes through this function a second time, where the test for py::array ends the
// recursion. An array is checked for type, pixel count, dimensions and layout in that order, and
// is copied only if its rows are not packed.
ArrayPicture ViewOf(py::handle image, std::int64_t maxPixels) {
  // A PIL image: its pixels through NumPy, in one of the modes read directly.
  if (py::hasattr(image, "mode") && py::hasattr(image, "convert") && !py::isinstance<py::array>(image)) {
    // A PIL image is recognised by its attributes, so PIL itself is not imported.
    const std::string mode = py::str(image.attr("mode"));
    // In the 16-bit branch the shift by 8 keeps the upper byte: 65535 becomes 255 and 4660 becomes
    // 18. The clip comes first because mode "I" can hold larger or negative values: 70000 shifted
    // is 273, which would wrap to 17 as uint8, whereas clipped it gives 255.
    const py::module_ np = py::module_::import("numpy");
    // 16-bit grey (a PNG of 16 bits, say): its upper byte, as the picture
    // readers of qr2d decode take it; PIL's own conversion clips it to white.
    if (mode == "I" || mode.rfind("I;16", 0) == 0)
      return ViewOf(np.attr("right_shift")(np.attr("clip")(np.attr("asarray")(image), 0, 65535), 8)
                        .attr("astype")("uint8"),
                    maxPixels);
    // Modes L, RGB and RGBA go on as they are. Those with alpha or a palette become RGBA, which
    // keeps their transparency, and the others RGB, so what comes back has the 1, 3 or 4 channels
    // the switch below accepts.
    py::object converted = py::reinterpret_borrow<py::object>(image);
    if (mode != "L" && mode != "RGB" && mode != "RGBA")
      converted = image.attr("convert")(mode == "LA" || mode == "PA" || mode == "P" ? "RGBA" : "RGB");
    return ViewOf(np.attr("asarray")(converted), maxPixels);
  }
  // ensure gives an empty handle instead of raising when the object cannot become an array. A list
  // of ints does become one, but of a wider integer type, and is refused by the uint8 test that
  // follows.
  auto any = py::array::ensure(image);
  if (!any) throw py::type_error("decode() takes a NumPy array or a PIL image");
  if (!any.dtype().is(py::dtype::of<std::uint8_t>()))
    throw py::type_error("decode() takes an array of uint8, not " + std::string(py::str(any.dtype())));
  // Before any copy: an array may claim far more pixels than it holds (a
  // view of stride 0).
  if (any.ndim() >= 2) {
    // Multiplied as doubles because the product of two extents can pass the range of 64-bit
    // integers: 2**40 x 2**40 is 2**80. The limit itself is allowed, so 8000 x 5000 passes the
    // default of 40000000. Channels are not counted.
    const double pixels = static_cast<double>(any.shape(0)) * static_cast<double>(any.shape(1));
    if (pixels > static_cast<double>(maxPixels))
      throw py::value_error("the picture has " + std::to_string(any.shape(0)) + " x " + std::to_string(any.shape(1)) +
                            " pixels, more than max_pixels (" + std::to_string(maxPixels) + ")");
  }
  ArrayPicture pic;
  // The type is known to be uint8 by now, so this takes over the array with its strides and
  // converts nothing.
  pic.array = py::array_t<std::uint8_t>::ensure(any);
  const int dims = static_cast<int>(pic.array.ndim());
  // Has to precede the shape and stride lookups below, which need at least two dimensions. A
  // one-dimensional array skipped the pixel count above and is turned away here.
  if (dims != 2 && dims != 3) throw py::value_error("decode() takes an H x W or H x W x C array");
  // A plain H x W array has no third axis and counts as one channel, the same as H x W x 1.
  const py::ssize_t channels = dims == 2 ? 1 : pic.array.shape(2);
  qr2d::PixelFormat format;
  switch (channels) {
    case 1: format = qr2d::PixelFormat::Grey8; break;
    case 3: format = qr2d::PixelFormat::RGB24; break;
    case 4: format = qr2d::PixelFormat::RGBA32; break;
    default: throw py::value_error("decode() takes 1, 3 or 4 channels, not " + std::to_string(channels));
  }
  // Decides whether the library can read the array in place. For RGB 640 wide the strides are
  // 1920, 3, 1. The crop a[:, 10:20] keeps them and needs 30 bytes a row, so it passes. a[:, ::2]
  // has a pixel step of 6, a[..., ::-1] a channel step of -1, and a[::-1] a negative row stride;
  // these are copied. So is a broadcast array of row stride 0, which is why the pixel limit is
  // applied before this point.
  const bool packedRows = (dims == 2 || pic.array.strides(2) == 1) && pic.array.strides(1) == channels &&
                          pic.array.strides(0) >= pic.array.shape(1) * channels;
  if (!packedRows) pic.array = py::array_t<std::uint8_t, py::array::c_style>::ensure(pic.array);
  // Read after the possible copy, which changes the strides.
  const auto height = pic.array.shape(0), width = pic.array.shape(1), stride = pic.array.strides(0);
  // An empty array has to stop here, since the size below is computed from height - 1.
  if (height < 1 || width < 1) throw py::value_error("decode() takes a picture of at least 1 x 1 pixels");
  // Keeps the casts to int below in range without relying on the pixel limit, with the library's
  // own message for a bad size.
  if (height > INT32_MAX || width > INT32_MAX) throw py::value_error(qr2d::message(qr2d::Error::BadSize));
  // The last row counts only its pixels, not a full stride. For 480 rows of that 10-pixel crop it
  // is 479 * 1920 + 30 = 919710; with 480 full strides the view would run past the end of the
  // original image's memory, as the crop starts in column 10.
  const std::size_t size = static_cast<std::size_t>((height - 1) * stride + width * channels);
  pic.view = qr2d::ImageView(pic.array.data(), size, static_cast<int>(width), static_cast<int>(height), format,
                             static_cast<std::size_t>(stride));
  return pic;
}

// A Decoder shared by the threads that hold the Python object: one decode
// at a time, the GIL released meanwhile.
struct SharedDecoder {
  qr2d::Decoder decoder;
  // Held for each use of decoder; Read is the one place that takes it.
  std::mutex busy;
};

// The bindings fill this by position, as {tryHarder, maxSymbols, maxPixels}, so the order of the
// fields is part of their code.
struct ReadOptions {
  bool tryHarder = true;
  std::optional<std::size_t> maxSymbols;  // None: every symbol; 0 is refused as the library refuses it
  std::int64_t maxPixels = kDefaultMaxPicturePixels;  // the largest picture taken, as qr2d decode's --max-pixels
};

// The library's answer for a picture; what is wrong with the input itself
// raises, so that a result is symbols or the reason none was read.
qr2d::Result<std::vector<qr2d::Symbol>> Read(SharedDecoder& shared, py::handle image, const ReadOptions& o) {
  // The options are checked before the image is touched, so a wrong one costs no conversion. A
  // negative max_symbols does not get this far: pybind11 cannot convert it to size_t and raises
  // TypeError.
  if (o.maxSymbols && *o.maxSymbols == 0) throw py::value_error("max_symbols must be at least 1, or None for every symbol");
  if (o.maxPixels < 1 || o.maxPixels > kMaxPicturePixels)
    throw py::value_error("max_pixels must be 1 to " + std::to_string(kMaxPicturePixels));
  // Declared outside the block below so that it outlives the decoding and is destroyed with the
  // GIL held, as dropping a reference to a Python object requires.
  const ArrayPicture pic = ViewOf(image, o.maxPixels);
  // The error is a placeholder: the variable must exist outside the block, and decode's answer
  // replaces it.
  qr2d::Result<std::vector<qr2d::Symbol>> result(qr2d::Error::Internal);
  {
    // The GIL goes before the lock is taken. A thread that waited for busy with the GIL in hand
    // would block the one decoding, which needs the GIL back to return. Leaving the block undoes
    // this in reverse: busy is unlocked first, then the GIL is taken again.
    py::gil_scoped_release released;
    std::lock_guard<std::mutex> lock(shared.busy);
    // None becomes SIZE_MAX, in effect no limit.
    result = shared.decoder.decode(pic.view, {.tryHarder = o.tryHarder, .maxSymbols = o.maxSymbols.value_or(SIZE_MAX)});
  }
  // Placed after the block because Raise sets a Python exception and needs the GIL.
  if (!result && IsInputError(result.error())) Raise(result.error());
  return result;
}

// Drops the reason when nothing was read and gives an empty list; a caller who needs the reason
// uses Records. Wrong input does not end up as an empty list, as Read has already raised for it.
std::vector<qr2d::Symbol> Decode(SharedDecoder& shared, py::handle image, const ReadOptions& o) {
  auto result = Read(shared, image, o);
  if (result) return std::move(result).value();
  return {};
}

// Keeps what Decode drops: a picture without a readable symbol gives a list of one failure record
// with the library's message. file is copied into the records as a label, and the pixels come from
// image alone.
py::list Records(SharedDecoder& shared, py::handle image, const std::string& file, const ReadOptions& o) {
  const auto result = Read(shared, image, o);
  py::list records;
  if (!result) {
    records.append(FailureRecord(file, qr2d::message(result.error())));
    return records;
  }
  for (const qr2d::Symbol& s : *result) records.append(SymbolRecord(s, file));
  return records;
}

// The keyword arguments of every decoding call, and their defaults.
#define QR2D_READ_ARGS                                                                                    \
  py::kw_only(), py::arg("try_harder") = true, py::arg("max_symbols") = py::none(),                      \
      py::arg("max_pixels") = kDefaultMaxPicturePixels
// A macro and not a constant, so that it joins the string literals around it in the docstrings.
// Its defaults repeat those in QR2D_READ_ARGS; the assertion below guards max_pixels, the other
// two have to be kept in step by hand.
#define QR2D_READ_SIGNATURE "*, try_harder=True, max_symbols=None, max_pixels=40000000"
static_assert(kDefaultMaxPicturePixels == 40'000'000, "QR2D_READ_SIGNATURE shows the default");

// The text that Decoder.decode and the function decode share. It has no signature line, as the two
// differ by self, so each binding puts its own in front.
const char* const kDecodeDoc =
    "Every symbol of the picture, each verified by error correction; [] when none is read.\n"
    "image: a NumPy uint8 array (H x W grey, H x W x 1, H x W x 3 RGB, H x W x 4 RGBA, any strides) or a\n"
    "PIL image (16-bit grey read by its upper byte).\n"
    "try_harder: False reads one symbol by the first pass only (faster on clean pictures).\n"
    "max_symbols: stop once this many are read; None for every symbol.\n"
    "max_pixels: a larger picture raises ValueError before anything is copied, as qr2d decode\n"
    "--max-pixels refuses it (40 megapixels by default, at most 2**30).\n"
    "TypeError or ValueError for an array that is no picture. The GIL is released while decoding.";

// Shared in the same way by Decoder.records and the function records.
const char* const kRecordsDoc =
    "The records qr2d decode --json prints for the picture, as dicts: one a symbol read, with file,\n"
    "\"ok\": True and the symbol's fields; when none is read one {\"file\", \"ok\": False, \"message\"}\n"
    "with the reason. json.dumps gives qr2d decode's lines. Arguments as decode().";

}  // namespace

// Each docstring starts with the signature that inspect.signature and help()
// show ("name(args)\n--\n\n"), since pybind11's own carries C++ types.
PYBIND11_MODULE(_qr2d, m) {
  m.doc() = "Read and write QR Code symbols (ISO/IEC 18004, GB/T 18284 Chinese characters).";
  m.attr("__version__") = QR2D_VERSION;
  // pybind11 names the classes after this: qr2d.Symbol, as the package
  // exports them, not qr2d._qr2d.Symbol.
  m.attr("__module__") = "qr2d";
  // The setting lasts as long as this object, so it must stand before the first binding and stay
  // in scope until BindEncoding has run.
  py::options options;
  options.disable_function_signatures();

  // bytes goes through Bytes and not def_readonly, because pybind11/stl.h would turn a vector of
  // uint8_t into a Python list of ints.
  py::class_<qr2d::Segment>(m, "Segment", "A run of data in one mode, as the symbol stores it.")
      .def_property_readonly(
          "mode", [](const qr2d::Segment& s) { return qr2d::modeName(s.mode); },
          "\"numeric\", \"alphanumeric\", \"byte\", \"kanji\" or \"hanzi\"")
      .def_readonly("count", &qr2d::Segment::count, "characters, as the segment's count field says")
      .def_property_readonly(
          "bytes", [](const qr2d::Segment& s) { return Bytes(s.bytes); },
          "the characters as stored: Kanji and Hanzi two bytes each (Shift JIS, GB 2312)")
      .def_property_readonly(
          "eci",
          [](const qr2d::Segment& s) -> py::object {
            // The library marks a segment without a designator by kNoEci; Python sees None, so
            // that value does not pass for a real number.
            if (s.eci == qr2d::kNoEci) return py::none();
            return py::int_(s.eci);
          },
          "the ECI designator in force for the segment, or None")
      .def("__repr__", [](const qr2d::Segment& s) {
        // Starting from a std::string is needed for the + to join text, as two C strings cannot be
        // added. The result reads "<qr2d.Segment numeric count=8>".
        return std::string("<qr2d.Segment ") + qr2d::modeName(s.mode) + " count=" + std::to_string(s.count) + ">";
      });

  // Nothing here can be set from Python. segments and corners are built as new lists each time
  // they are read, so changing such a list leaves the Symbol as it was, and a loop does better to
  // fetch it once.
  py::class_<qr2d::Symbol>(m, "Symbol", "A symbol read from a picture and verified by error correction.")
      .def_readonly("text", &qr2d::Symbol::text,
                    "the data as text (byte segments as UTF-8, else GB 18030, else Latin-1)")
      .def_property_readonly(
          "bytes", [](const qr2d::Symbol& s) { return Bytes(s.bytes); }, "the data, every segment's bytes as stored")
      .def_readonly("segments", &qr2d::Symbol::segments, "the data segments, a list of Segment")
      .def_property_readonly(
          "symbology", [](const qr2d::Symbol& s) { return std::string(qr2d::symbologyName(s.symbology)); },
          "\"QRCode\", \"MicroQRCode\" or \"rMQRCode\"")
      .def_readonly("version", &qr2d::Symbol::version, "1..40; Micro QR 1..4; rMQR 1..32, R7x43 to R17x139")
      .def_readonly("version_name", &qr2d::Symbol::versionName, "\"7\", \"M3\", or rMQR's size, \"R13x77\"")
      .def_property_readonly(
          "level", [](const qr2d::Symbol& s) { return std::string(1, qr2d::levelName(s.level)); },
          "error correction: \"L\", \"M\", \"Q\" or \"H\"")
      .def_readonly("mask", &qr2d::Symbol::mask, "the data mask, 0..7")
      .def_readonly("corrected_codewords", &qr2d::Symbol::correctedCodewords,
                    "codewords that error correction changed")
      .def_property_readonly(
          "corners",
          [](const qr2d::Symbol& s) {
            py::list corners;
            for (const qr2d::Point& p : s.corners) corners.append(py::make_tuple(p.x, p.y));
            return corners;
          },
          "[(x, y)] of the top-left, top-right, bottom-right and bottom-left corners, in picture pixels, y down")
      .def_readonly("mirrored", &qr2d::Symbol::mirrored, "True when read from a mirror image of the symbol")
      .def_property_readonly(
          "structured_append", [](const qr2d::Symbol& s) { return StructuredAppendTuple(s.structuredAppend); },
          "StructuredAppend(position, total, parity) for a part of a series, else None")
      .def_property_readonly(
          "fnc1",
          [](const qr2d::Symbol& s) -> py::object {
            // A value other than First and Second reads as None.
            if (s.fnc1 == qr2d::Fnc1::First) return py::str("first");
            if (s.fnc1 == qr2d::Fnc1::Second) return py::str("second");
            return py::none();
          },
          "\"first\" (GS1), \"second\" (an industry's application) or None")
      .def_property_readonly(
          "application_indicator",
          [](const qr2d::Symbol& s) -> py::object {
            // A negative value stands for no indicator. Otherwise the number is passed on as
            // stored: 37 for the digits 37, 165 for the letter A, whose code is 65.
            if (s.applicationIndicator < 0) return py::none();
            return py::int_(s.applicationIndicator);
          },
          "with fnc1 \"second\": 0..99, or a letter's code + 100; else None")
      .def_readonly("symbology_identifier", &qr2d::Symbol::symbologyIdentifier,
                    "the ISO/IEC 15424 identifier, \"]Q1\" .. \"]Q6\"")
      .def_property_readonly(
          "content", [](const qr2d::Symbol& s) { return ContentDict(s.text); },
          "what the text holds, as a dict: {\"type\": \"url\", \"wifi\", \"contact\", \"geo\", \"tel\", \"email\", "
          "\"sms\", \"event\" or \"text\"} with that type's fields (wifi: ssid, password, security, hidden)")
      .def("record", &SymbolRecord, py::arg("file") = "-",
           "record(self, file='-')\n--\n\n"
           "The symbol's object as qr2d decode --json prints it, as a dict, with file.")
      .def("__repr__", [](const qr2d::Symbol& s) {
        // repr quotes and escapes the text, so line breaks or quotes in a symbol's data cannot
        // break up the one-line form.
        return "<qr2d.Symbol version=" + s.versionName + " level=" + qr2d::levelName(s.level) +
               " text=" + std::string(py::repr(py::str(s.text))) + ">";
      });

  // Both methods lead to Read, where threads sharing the object take turns. The docstrings are put
  // together in temporary strings, which works because pybind11 copies the text when a function is
  // registered.
  py::class_<SharedDecoder>(m, "Decoder",
                            "A decoder that keeps its work buffers from one picture to the next: the way to read\n"
                            "many pictures in a loop (qr2d.decode makes and drops them each call). Threads may share\n"
                            "one, which decodes one picture at a time; threads that decode at once each take their "
                            "own.")
      .def(py::init<>(), "__init__(self)\n--\n\nA decoder with no buffers yet; they grow to the largest picture read.")
      .def(
          "decode",
          [](SharedDecoder& d, py::handle image, bool tryHarder, std::optional<std::size_t> maxSymbols,
             std::int64_t maxPixels) { return Decode(d, image, {tryHarder, maxSymbols, maxPixels}); },
          py::arg("image"), QR2D_READ_ARGS,
          (std::string("decode(self, image, " QR2D_READ_SIGNATURE ")\n--\n\n") + kDecodeDoc).c_str())
      .def(
          "records",
          [](SharedDecoder& d, py::handle image, const std::string& file, bool tryHarder,
             std::optional<std::size_t> maxSymbols,
             std::int64_t maxPixels) { return Records(d, image, file, {tryHarder, maxSymbols, maxPixels}); },
          py::arg("image"), py::arg("file") = "-", QR2D_READ_ARGS,
          (std::string("records(self, image, file='-', " QR2D_READ_SIGNATURE ")\n--\n\n") + kRecordsDoc).c_str());

  m.def(
      "decode",
      [](py::handle image, bool tryHarder, std::optional<std::size_t> maxSymbols, std::int64_t maxPixels) {
        // A decoder for this call alone: calls from several threads do not wait for each other's
        // lock, at the price of new work buffers for each picture.
        SharedDecoder decoder;
        return Decode(decoder, image, {tryHarder, maxSymbols, maxPixels});
      },
      py::arg("image"), QR2D_READ_ARGS,
      (std::string("decode(image, " QR2D_READ_SIGNATURE ")\n--\n\n") + kDecodeDoc +
       "\nIn a loop, Decoder().decode reuses its buffers.")
          .c_str());
  m.def(
      "records",
      [](py::handle image, const std::string& file, bool tryHarder, std::optional<std::size_t> maxSymbols,
         std::int64_t maxPixels) {
        // Made for the one call, as in decode above; the records are finished Python objects and
        // do not depend on it afterwards.
        SharedDecoder decoder;
        return Records(decoder, image, file, {tryHarder, maxSymbols, maxPixels});
      },
      py::arg("image"), py::arg("file") = "-", QR2D_READ_ARGS,
      (std::string("records(image, file='-', " QR2D_READ_SIGNATURE ")\n--\n\n") + kRecordsDoc).c_str());

  // Adds encode, encode_structured_append, Matrix and StructuredAppend to the same module. It may
  // come after Symbol, whose structured_append property looks the tuple class up when it is read,
  // not when it is bound.
  BindEncoding(m);
}
