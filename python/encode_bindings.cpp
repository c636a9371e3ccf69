// SPDX-License-Identifier: Apache-2.0
// qr2d.encode and qr2d.Matrix: text or bytes into symbols through the
// library's encoder, and the pictures of what a Matrix holds.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "python/bindings.h"

namespace py = pybind11;

namespace {

// Unwraps a library Result for Python: a failure goes through Raise, which does not return, so
// value() is reached with a good result alone. Raise works on Python's error state and needs the
// GIL. Where the argument comes from EncodeData, its release of the GIL has ended by the time Made
// runs.
template <typename T>
T Made(qr2d::Result<T> r) {
  if (!r) Raise(r.error());
  // r is this function's own copy, so its value can be moved out and a large symbol or list is not
  // copied again.
  return std::move(r).value();
}

// Works on its own copy, so callers still have the caller's spelling for their error messages. The
// cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char can hold for the bytes of non-ASCII text.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Takes one letter in either case: "q" is raised to 'Q' and matches. An empty name or a longer one
// such as "LM" fails the length test, skips the loop and ends at the ValueError, so name[0] is
// read only when it exists.
qr2d::Level LevelOf(const std::string& name) {
  if (name.size() == 1)
    for (const qr2d::Level level : {qr2d::Level::L, qr2d::Level::M, qr2d::Level::Q, qr2d::Level::H})
      if (qr2d::levelName(level) == std::toupper(static_cast<unsigned char>(name[0]))) return level;
  throw py::value_error("level must be one of \"L\", \"M\", \"Q\", \"H\", not \"" + name + "\"");
}

// The library's names and qr2d encode's (--mode alnum, chinese).
std::optional<qr2d::Mode> ModeOf(const std::optional<std::string>& given) {
  // None and "auto" both come back as nullopt, which leaves the choice of segments to the library;
  // an unknown name raises instead, so a typing error cannot pass for automatic.
  if (!given) return std::nullopt;
  const std::string name = Lower(*given);
  if (name == "auto") return std::nullopt;
  // The two command-line aliases are matched by hand. The loop below compares the lowered name
  // with modeName's spelling, so a mode is found there only if modeName gives it in lower case.
  if (name == "alnum") return qr2d::Mode::Alphanumeric;
  if (name == "chinese") return qr2d::Mode::Hanzi;
  for (const qr2d::Mode mode :
       {qr2d::Mode::Numeric, qr2d::Mode::Alphanumeric, qr2d::Mode::Byte, qr2d::Mode::Kanji, qr2d::Mode::Hanzi})
    if (name == qr2d::modeName(mode)) return mode;
  throw py::value_error(
      "mode must be None, \"auto\", \"numeric\", \"alphanumeric\" (\"alnum\"), \"byte\", \"kanji\" or \"hanzi\" "
      "(\"chinese\"), not \"" + *given + "\"");
}

using EciArgument = std::optional<std::variant<int, std::string>>;

// Case is ignored, so the names that Matrix.symbology returns, such as "rMQRCode", can be passed
// straight back in. The message quotes the name as it was given, not the lowered copy.
qr2d::Symbology SymbologyOf(const std::string& given) {
  const std::string name = Lower(given);
  if (name == "qr" || name == "qrcode") return qr2d::Symbology::QRCode;
  if (name == "microqr" || name == "microqrcode") return qr2d::Symbology::MicroQRCode;
  if (name == "rmqr" || name == "rmqrcode") return qr2d::Symbology::RMQRCode;
  throw py::value_error("symbology must be \"qr\", \"microqr\" or \"rmqr\", not \"" + given + "\"");
}

// Unlike level, mode and symbology this is matched exactly: "Area" raises. encode calls it
// whatever the symbology, so a wrong shape name is refused for a plain QR Code too.
qr2d::RmqrShape ShapeOf(const std::string& name) {
  if (name == "area") return qr2d::RmqrShape::SmallestArea;
  if (name == "low") return qr2d::RmqrShape::Lowest;
  if (name == "narrow") return qr2d::RmqrShape::Narrowest;
  throw py::value_error("rmqr_shape must be \"area\", \"low\" or \"narrow\", not \"" + name + "\"");
}

// The options that encode and encode_structured_append share. Names are resolved here and raise
// ValueError at once; the numbers mask and minVersion are handed on unchecked, so their ranges are
// for the library to judge.
qr2d::EncodeOptions OptionsOf(const std::string& level, const std::optional<std::string>& mode,
                              std::optional<int> mask, std::optional<int> minVersion, const EciArgument& eci) {
  // Designated initializers must follow the order in which EncodeOptions declares its fields. A
  // mask of None travels as -1, while 3 stays 3.
  qr2d::EncodeOptions o{.level = LevelOf(level), .mode = ModeOf(mode), .mask = mask.value_or(-1)};
  // Assigned only when given, so that None keeps the default EncodeOptions itself carries.
  if (minVersion) o.minVersion = *minVersion;
  // The Python type decides which constructor runs: the int 3 is taken as a number, the str "3" as
  // a character set's name.
  if (eci) o.eci = std::holds_alternative<int>(*eci) ? qr2d::Eci(std::get<int>(*eci)) : qr2d::Eci(std::get<std::string>(*eci));
  return o;
}

// str as UTF-8; bytes, bytearray and memoryview as their bytes.
std::optional<std::string> BytesOf(py::handle data, bool& text) {
  // text reports whether data was a str, since EncodeData picks the encoder's overload by it. A
  // type that is not accepted gives nullopt and leaves the TypeError to the caller; empty data is
  // different and gives an empty string.
  text = py::isinstance<py::str>(data);
  // The conversion encodes as UTF-8, so a str holding a lone surrogate raises here instead of
  // reaching the encoder.
  if (text) return std::string(py::str(data));
  // The accepted types are listed instead of trying the buffer protocol on everything: a NumPy
  // array also exports a buffer, but is turned away.
  if (!py::isinstance<py::bytes>(data) && !py::isinstance<py::bytearray>(data) && !py::isinstance<py::memoryview>(data))
    return std::nullopt;
  Py_buffer view;
  // PyBUF_SIMPLE asks for one contiguous run of bytes. A memoryview with a step, such as
  // view[::2], cannot give that, and its BufferError is passed on to Python.
  if (PyObject_GetBuffer(data.ptr(), &view, PyBUF_SIMPLE) != 0) throw py::error_already_set();
  // Copied so that the encoder can run without the GIL on memory that no Python code can change.
  // view.len counts bytes, not items, so a memoryview of wider items is taken whole.
  std::string bytes(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
  // Pairs with the successful PyObject_GetBuffer above. A bytearray refuses to be resized while a
  // view of it is still held.
  PyBuffer_Release(&view);
  return bytes;
}

// Calls encode with a string_view for a str and with a span of bytes for the rest. The callable
// must accept both, and both calls must return the same type, because the return type is deduced
// from the two returns together.
template <typename Encode>
auto EncodeData(py::handle data, Encode encode) {
  bool text = false;
  const std::optional<std::string> bytes = BytesOf(data, text);
  if (!bytes) throw py::type_error("encode() takes str, bytes, bytearray or memoryview");
  // From here to the return no Python object may be touched, neither here nor in the callable.
  // What is used is the C++ copy in bytes, and the GIL is taken back when the function is left,
  // also by an exception.
  py::gil_scoped_release released;
  if (text) return encode(std::string_view(*bytes));
  return encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

// RRGGBB or RRGGBBAA (a leading '#' allowed), or (r, g, b[, a]).
qr2d::Colour ColourOf(py::handle given, const char* what) {
  // Declared to return a Colour so that the checks can write "return fail()", though it throws
  // each time. what is the argument's name, so the message says whether dark or light was wrong.
  const auto fail = [&]() -> qr2d::Colour {
    throw py::value_error(std::string(what) + " must be \"RRGGBB\", \"RRGGBBAA\" or (r, g, b[, a]) of 0..255");
  };
  // Both spellings are reduced to a list of numbers, and the count and range checks after the
  // branches serve both. A value that is neither str nor sequence leaves the list empty and fails
  // the count. str is tested first because it is a sequence in Python as well.
  std::vector<int> parts;
  if (py::isinstance<py::str>(given)) {
    std::string hex = py::str(given);
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    // Six or eight digits, checked before the loop, which reads hex[i + 1] and so depends on an
    // even length.
    if (hex.size() != 6 && hex.size() != 8) return fail();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      // Both characters are tested first because std::stoi is more lenient: it would take "+7" or
      // " 7", and read "7g" as 7.
      if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
        return fail();
      // "FF8000" gives 255, 128, 0.
      parts.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
  } else if (py::isinstance<py::sequence>(given)) {
    for (py::handle v : py::reinterpret_borrow<py::sequence>(given)) {
      // Numbers are not converted: 1.0 or a NumPy integer is refused, since neither is a Python
      // int.
      if (!py::isinstance<py::int_>(v)) return fail();
      parts.push_back(v.cast<int>());
    }
  }
  if (parts.size() != 3 && parts.size() != 4) return fail();
  for (const int p : parts)
    if (p < 0 || p > 255) return fail();
  // The narrowing cast relies on the range check above; without it 256 would wrap round to 0.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(parts[i]); };
  // Three parts mean an opaque colour, so alpha is filled in as 255.
  return {byte(0), byte(1), byte(2), parts.size() == 4 ? byte(3) : std::uint8_t{255}};
}

// margin None: the symbology's quiet zone (4 modules, Micro QR and rMQR 2).
qr2d::PictureOptions PictureOf(int moduleSize, std::optional<int> margin, py::handle dark, py::handle light) {
  // Filled by position, so the order must stay that of PictureOptions' fields. Module size and
  // margin go on unchecked; the colours are parsed here and raise ValueError before anything is
  // drawn.
  return {moduleSize, margin.value_or(qr2d::kQuietZone), ColourOf(dark, "dark"), ColourOf(light, "light")};
}

// The modules as a read-only array over the Matrix's own memory, which it
// keeps alive: what the pictures draw is what the array shows.
py::array_t<std::uint8_t> ModulesOf(py::object self) {
  // A reference into the object self holds, not a copy: the array made below points at this
  // Matrix's modules.
  const qr2d::Matrix& m = self.cast<const qr2d::Matrix&>();
  const py::ssize_t w = m.width(), h = m.height();
  // One byte a module, rows one after another, so the strides are w and 1: with w = 21, row 2
  // column 3 lies at 2 * 21 + 3 = 45. Passing self as the base does two things: pybind11 wraps the
  // memory instead of copying it, and the array holds a reference that keeps the Matrix alive.
  py::array_t<std::uint8_t> a({h, w}, {w, py::ssize_t{1}}, m.modules().data(), self);
  // An array over a base that is not itself an array starts out writable. Without this line Python
  // code could change the Matrix, and with it later pictures.
  a.attr("setflags")(py::arg("write") = false);
  return a;
}

// The default colours pass through ColourOf like a caller's. The picture methods' docstrings spell
// them out again, so a change here has to be made there too.
constexpr const char* kDark = "000000";
constexpr const char* kLight = "FFFFFF";

// The signature in the first line is typed by hand and has to agree with the py::arg defaults
// where encode is bound.
const char* kEncodeDoc =
    "encode(data, *, level='M', mode=None, mask=None, min_version=None, eci=None, symbology='qr', version=None, "
    "rmqr_shape='area')\n--\n\n"
    "The smallest symbol that holds data at level \"L\", \"M\", \"Q\" or \"H\", as qr2d encode makes it.\n"
    "data: str (as UTF-8), or bytes, bytearray, memoryview.\n"
    "mode: None for the shortest mix of numeric, alphanumeric, byte, Kanji and Chinese segments; or every\n"
    "character in \"numeric\", \"alphanumeric\" (\"alnum\"), \"byte\", \"kanji\" or \"hanzi\" (\"chinese\"); kanji and\n"
    "hanzi take str, or bytes in Shift JIS and GB 2312.\n"
    "mask: 0..7, or None for the automatic choice. min_version: 1..40, the smallest version to use.\n"
    "eci: a character set's name (\"utf-8\", \"iso-8859-1\", \"shift_jis\", ...) or an ECI number; the text is\n"
    "written in that character set after an ECI designator.\n"
    "symbology: \"qr\" (QR Code) or \"rmqr\" (rectangular Micro QR; levels M and H, no mask,\n"
    "min_version or eci), or \"microqr\" (Micro QR M1..M4; levels L, M and Q as the version has them, L at M1\n"
    "its error detection only; mask 0..3; no min_version, eci or hanzi). version: rMQR's size, \"R13x77\", or\n"
    "Micro QR's, \"M3\"; None for the smallest Micro QR version, or the rMQR size rmqr_shape prefers among\n"
    "those that hold the data: \"area\" (smallest), \"low\" (fewest rows) or \"narrow\" (fewest columns).\n"
    "Returns a Matrix. ValueError for data no symbol holds or an option out of range.";

}  // namespace

// index counts from 0, the Python tuple from 1: index 0 of 3 becomes position 1, total 3. The
// class is looked up by name in the package at each call, so qr2d must export StructuredAppend.
py::object StructuredAppendTuple(const qr2d::StructuredAppend& a) {
  if (!a.present()) return py::none();
  return py::module_::import("qr2d").attr("StructuredAppend")(a.index + 1, a.count, a.parity);
}

// Runs within the module's initialisation while its py::options object is alive, so the docstrings
// here are also shown without pybind11's C++ signatures.
void BindEncoding(py::module_& m) {
  py::object tuple = py::module_::import("collections").attr("namedtuple")("StructuredAppend",
                                                                           py::make_tuple("position", "total", "parity"));
  // pickle finds a class again by its module and name, so this must name the package that exports
  // it.
  tuple.attr("__module__") = "qr2d";
  tuple.attr("__doc__") =
      "A symbol's place in a structured-append series: position 1..total, as qr2d decode --json numbers it, "
      "and the parity byte of the whole message.";
  m.attr("StructuredAppend") = tuple;

  // No constructor is bound, so Python code gets a Matrix from encode or encode_structured_append
  // and cannot make an empty one.
  py::class_<qr2d::Matrix>(m, "Matrix",
                           "The modules of an encoded symbol, row 0 on top, and its pictures. np.asarray(matrix) "
                           "gives the modules.")
      .def_property_readonly("modules", &ModulesOf, "height x width read-only uint8 array, 1 dark and 0 light")
      .def_property_readonly("size", &qr2d::Matrix::size, "modules a side of a square symbol, 21..177; 0 for rMQR")
      .def_property_readonly("width", &qr2d::Matrix::width, "modules a row")
      .def_property_readonly("height", &qr2d::Matrix::height, "module rows")
      .def_property_readonly(
          "symbology", [](const qr2d::Matrix& x) { return std::string(qr2d::symbologyName(x.symbology())); },
          "\"QRCode\", \"MicroQRCode\" or \"rMQRCode\"")
      .def_property_readonly("version", &qr2d::Matrix::version, "1..40; Micro QR 1..4; rMQR 1..32, R7x43 to R17x139")
      .def_property_readonly("version_name", &qr2d::Matrix::versionName, "\"7\", \"M3\", or rMQR's size, \"R13x77\"")
      .def_property_readonly(
          "level", [](const qr2d::Matrix& x) { return std::string(1, qr2d::levelName(x.level())); },
          "\"L\", \"M\", \"Q\" or \"H\"")
      .def_property_readonly("mask", &qr2d::Matrix::mask, "the data mask, 0..7")
      .def_property_readonly(
          "structured_append", [](const qr2d::Matrix& x) { return StructuredAppendTuple(x.structuredAppend()); },
          "StructuredAppend(position, total, parity) for a symbol of encode_structured_append, else None")
      .def(
          "__array__",
          [](py::object self, py::object dtype, py::object) {
            // Without a dtype the caller gets the read-only view itself; with one, astype makes a
            // new array that is independent of the Matrix.
            py::object modules = ModulesOf(self);
            return dtype.is_none() ? modules : modules.attr("astype")(dtype);
          },
          py::arg("dtype") = py::none(), py::arg("copy") = py::none(),
          "__array__(self, dtype=None, copy=None)\n--\n\nThe modules, for np.asarray(matrix).")
      .def(
          "to_png",
          [](const qr2d::Matrix& x, int moduleSize, std::optional<int> margin, py::handle dark, py::handle light) {
            // The path of a picture: PictureOf checks the colours, the library draws, Made raises
            // its error if it has one, and Bytes copies the result into a Python bytes object.
            return Bytes(Made(x.toPng(PictureOf(moduleSize, margin, dark, light))));
          },
          py::arg("module_size") = 4, py::arg("margin") = py::none(), py::kw_only(), py::arg("dark") = kDark,
          py::arg("light") = kLight,
          "to_png(self, module_size=4, margin=None, *, dark='000000', light='FFFFFF')\n--\n\n"
          "PNG file bytes: module_size 1..100 pixels, margin 0..100 modules (None: 4, rMQR 2), colours as \"RRGGBB[AA]\" or tuples")
      .def(
          "to_bmp",
          [](const qr2d::Matrix& x, int moduleSize, std::optional<int> margin, py::handle dark, py::handle light) {
            return Bytes(Made(x.toBmp(PictureOf(moduleSize, margin, dark, light))));
          },
          py::arg("module_size") = 4, py::arg("margin") = py::none(), py::kw_only(), py::arg("dark") = kDark,
          py::arg("light") = kLight,
          "to_bmp(self, module_size=4, margin=None, *, dark='000000', light='FFFFFF')\n--\n\n"
          "24-bit BMP file bytes, as to_png; opaque colours only")
      .def(
          "to_svg",
          [](const qr2d::Matrix& x, std::optional<int> margin, int moduleSize, py::handle dark, py::handle light) {
            // margin comes first here and module size is keyword-only, the reverse of to_png:
            // to_svg(2) sets the margin, to_png(2) the module size. The lambda's parameters follow
            // the py::arg order and are put back in PictureOf's order in this call.
            return Made(x.toSvg(PictureOf(moduleSize, margin, dark, light)));
          },
          py::arg("margin") = py::none(), py::kw_only(), py::arg("module_size") = 4, py::arg("dark") = kDark,
          py::arg("light") = kLight,
          "to_svg(self, margin=None, *, module_size=4, dark='000000', light='FFFFFF')\n--\n\n"
          "SVG document text, module_size pixels a module in its width and height")
      .def(
          "to_text",
          [](const qr2d::Matrix& x, const std::string& style, std::optional<int> margin) {
            // Checked first, so that in the choice below anything but "digits" can only be
            // "blocks".
            if (style != "digits" && style != "blocks") throw py::value_error("style must be \"digits\" or \"blocks\"");
            return x.toText(style == "digits" ? qr2d::TextStyle::Digits : qr2d::TextStyle::Blocks,
                            margin.value_or(qr2d::kQuietZone));
          },
          py::arg("style") = "digits", py::arg("margin") = py::none(),
          "to_text(self, style='digits', margin=None)\n--\n\n"
          "\"digits\": a line of 0/1 a module row; \"blocks\": Unicode half blocks with margin light modules")
      .def("__repr__", [](const qr2d::Matrix& x) {
        // rMQR and Micro QR are named by version_name, as "<qr2d.Matrix rMQR R13x77 level=M>"; a
        // QR Code falls through to its number and size, as "<qr2d.Matrix version=1 level=M
        // size=21>".
        if (x.symbology() == qr2d::Symbology::RMQRCode)
          return "<qr2d.Matrix rMQR " + x.versionName() + " level=" + qr2d::levelName(x.level()) + ">";
        if (x.symbology() == qr2d::Symbology::MicroQRCode)
          return "<qr2d.Matrix Micro QR " + x.versionName() + " level=" + qr2d::levelName(x.level()) + ">";
        return "<qr2d.Matrix version=" + std::to_string(x.version()) + " level=" + qr2d::levelName(x.level()) +
               " size=" + std::to_string(x.size()) + ">";
      });

  m.def(
      "encode",
      [](py::handle data, const std::string& level, const std::optional<std::string>& mode, std::optional<int> mask,
         std::optional<int> minVersion, const EciArgument& eci, const std::string& symbology,
         const std::optional<std::string>& version, const std::string& shape) {
        // Option names are resolved before data is looked at, so with both wrong the option's
        // error is the one raised. It also has to happen here because ValueError needs the GIL,
        // which EncodeData gives up while encoding.
        qr2d::EncodeOptions options = OptionsOf(level, mode, mask, minVersion, eci);
        options.symbology = SymbologyOf(symbology);
        options.version = version.value_or("");
        options.rmqrShape = ShapeOf(shape);
        // The lambda is generic because EncodeData passes either a string_view or a span, and the
        // type of d selects the library's overload. options is captured by reference, which holds
        // as the call ends before this function does.
        return Made(EncodeData(data, [&](auto d) { return qr2d::encode(d, options); }));
      },
      py::arg("data"), py::kw_only(), py::arg("level") = "M", py::arg("mode") = py::none(),
      py::arg("mask") = py::none(), py::arg("min_version") = py::none(), py::arg("eci") = py::none(),
      py::arg("symbology") = "qr", py::arg("version") = py::none(), py::arg("rmqr_shape") = "area", kEncodeDoc);

  m.def(
      "encode_structured_append",
      [](py::handle data, int parts, const std::string& level, const std::optional<std::string>& mode,
         std::optional<int> mask, std::optional<int> minVersion, const EciArgument& eci) {
        // Symbology, version and shape are not arguments here, so they keep the defaults of
        // EncodeOptions.
        const qr2d::EncodeOptions options = OptionsOf(level, mode, mask, minVersion, eci);
        // parts goes on unchecked, for the library to accept or refuse. pybind11/stl.h turns the
        // returned container into a Python list.
        return Made(EncodeData(data, [&](auto d) { return qr2d::encodeStructuredAppend(d, parts, options); }));
      },
      py::arg("data"), py::arg("parts"), py::kw_only(), py::arg("level") = "M", py::arg("mode") = py::none(),
      py::arg("mask") = py::none(), py::arg("min_version") = py::none(), py::arg("eci") = py::none(),
      "encode_structured_append(data, parts, *, level='M', mode=None, mask=None, min_version=None, eci=None)\n"
      "--\n\n"
      "data split over parts (2..16) symbols by structured append, as qr2d encode --parts does: a list of\n"
      "Matrix, each with its structured_append (position from 1, total, the message's parity). Options as encode.");
}
