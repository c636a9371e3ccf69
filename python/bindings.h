// SPDX-License-Identifier: Apache-2.0
// The parts of the Python module qr2d, each bound in its own file.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qr2d/qr2d.h"

// Failures that are the caller's input raise ValueError, running out of
// memory MemoryError.
[[noreturn]] inline void Raise(qr2d::Error error) {
  if (error == qr2d::Error::OutOfMemory) {
    PyErr_NoMemory();
    throw pybind11::error_already_set();
  }
  throw pybind11::value_error(qr2d::message(error));
}

inline pybind11::bytes Bytes(const std::vector<std::uint8_t>& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// encode, encode_structured_append, Matrix and StructuredAppend.
void BindEncoding(pybind11::module_& m);

// A series position as qr2d.StructuredAppend(position, total, parity), the
// position counted from 1 as qr2d decode --json counts it; None outside a
// series.
pybind11::object StructuredAppendTuple(const qr2d::StructuredAppend& append);

// The objects qr2d decode --json prints, as dicts: one a symbol read, with
// its file, or one with ok False and the reason nothing was read.
pybind11::dict SymbolRecord(const qr2d::Symbol& symbol, const std::string& file);
pybind11::dict FailureRecord(const std::string& file, const std::string& message);

// What a symbol's text holds, as qr2d decode --json's "content":
// {"type": "wifi", "ssid": ..., "hidden": False}.
pybind11::dict ContentDict(const std::string& text);
