// SPDX-License-Identifier: Apache-2.0
// The records qr2d decode --json prints, as dicts: a program that reads
// pictures through Python (the Dask example) writes the same lines.
#include <cmath>
#include <cstdint>
#include <string>

#include "python/bindings.h"
#include "text/content_fields.h"
#include "text/eci_charsets.h"
#include "text/segment_text.h"

using namespace qr2d::engine;

namespace py = pybind11;

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

py::dict Entry(const char* mode, int count) {
  py::dict d;
  d["mode"] = mode;
  d["count"] = count;
  return d;
}

// As qr2d decode prints it: bytes that are not UTF-8 replaced, not refused.
py::str Utf8Text(const std::string& s) {
  PyObject* text = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// qr2d decode's names, which call Hanzi "chinese" as its --mode does.
const char* ModeName(qr2d::Mode mode) { return mode == qr2d::Mode::Hanzi ? "chinese" : qr2d::modeName(mode); }

}  // namespace

py::dict ContentDict(const std::string& text) {
  py::dict content;
  for (const ContentField& f : ContentFields(ParseSymbolContent(text))) {
    if (const auto* s = std::get_if<std::string>(&f.value)) content[f.name] = Utf8Text(*s);
    if (const auto* d = std::get_if<double>(&f.value)) content[f.name] = *d;
    if (const auto* b = std::get_if<bool>(&f.value)) content[f.name] = *b;
    if (const auto* list = std::get_if<std::vector<std::string>>(&f.value)) {
      py::list items;
      for (const std::string& item : *list) items.append(Utf8Text(item));
      content[f.name] = items;
    }
  }
  return content;
}

py::dict SymbolRecord(const qr2d::Symbol& s, const std::string& file) {
  // The stream's header segments come back in the order encoders write
  // them: structured append first, then FNC1, and an ECI designator before
  // the data segments it governs.
  py::list segments;
  if (s.structuredAppend.present()) segments.append(Entry("structured append", 0));
  if (s.fnc1 == qr2d::Fnc1::First) segments.append(Entry("fnc1 first", 0));
  if (s.fnc1 == qr2d::Fnc1::Second) segments.append(Entry("fnc1 second", 0));
  py::list ecis, unknown;
  int inForce = qr2d::kNoEci;
  for (const qr2d::Segment& g : s.segments) {
    if (g.eci != inForce && g.eci != qr2d::kNoEci) {
      segments.append(Entry("eci", 0));
      ecis.append(g.eci);
      if (EciCharset(static_cast<std::uint32_t>(g.eci)) == nullptr) unknown.append(g.eci);
    }
    inForce = g.eci;
    segments.append(Entry(ModeName(g.mode), g.count));
  }

  py::dict r;
  r["file"] = file;
  r["ok"] = true;
  r["text"] = Utf8Text(s.text);
  r["bytes_hex"] = Hex(s.bytes);
  r["symbology"] = qr2d::symbologyName(s.symbology);
  r["version"] = s.version;
  r["version_name"] = s.versionName;
  r["level"] = std::string(1, qr2d::levelName(s.level));
  r["mask"] = s.mask;
  r["corrected"] = s.correctedCodewords;
  r["segments"] = segments;
  r["symbology_identifier"] = s.symbologyIdentifier;
  if (!ecis.empty()) r["eci"] = ecis;
  if (!unknown.empty()) r["eci_unknown"] = unknown;
  if (s.fnc1 == qr2d::Fnc1::First) r["gs1"] = true;
  if (s.fnc1 == qr2d::Fnc1::Second)
    r["application_indicator"] = ApplicationIndicatorText(static_cast<std::uint8_t>(s.applicationIndicator));
  if (s.structuredAppend.present()) {
    py::dict append;
    append["position"] = s.structuredAppend.index + 1;
    append["total"] = s.structuredAppend.count;
    append["parity"] = s.structuredAppend.parity;
    r["structured_append"] = append;
  }
  r["content"] = ContentDict(s.text);
  py::list corners;
  for (const qr2d::Point& p : s.corners) {
    py::list point;
    point.append(std::round(p.x * 10) / 10);
    point.append(std::round(p.y * 10) / 10);
    corners.append(point);
  }
  r["corners"] = corners;
  return r;
}

py::dict FailureRecord(const std::string& file, const std::string& message) {
  py::dict r;
  r["file"] = file;
  r["ok"] = false;
  r["message"] = message;
  return r;
}
