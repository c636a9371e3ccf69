// SPDX-License-Identifier: Apache-2.0
#include "engine/api/errors.h"

using namespace qr2d::engine;

namespace qr2d {

// Puts the public errors into words and folds the engine's result codes into those errors. The
// texts are string literals, so the pointer stays valid for the whole run and must not be freed.
// The switch has no default, which lets a compiler warn of an enumerator without a text; a value
// outside the enum falls through to the last return and still gets a string, never null.
const char* message(Error error) {
  switch (error) {
    case Error::Ok: return "no error";
    case Error::NoPixels: return "the picture has no pixels (null pointer)";
    case Error::BadSize: return "the picture's width or height is below 1 or too large";
    case Error::BadFormat: return "unknown pixel format or row order, or a YUYV picture of odd width";
    case Error::BadStride: return "the row stride is shorter than one row of pixels";
    case Error::BufferTooSmall: return "the buffer ends before the picture's last row";
    case Error::NotFound: return "no symbol found";
    case Error::TooManyErrors: return "a symbol was found but has too many errors to correct";
    case Error::FormatInfo: return "too many errors in the symbol's format information";
    case Error::VersionInfo: return "too many errors in the symbol's version information";
    case Error::CodedData: return "the symbol's data bits are not valid for their mode";
    case Error::Unsupported: return "the symbol uses a mode or feature that is not supported";
    case Error::TooMuchData: return "the data does not fit a symbol at this error correction level";
    case Error::BadCharacter: return "a character is outside the chosen mode's character set";
    case Error::BadOption: return "an option is outside its range";
    case Error::NotInCharset: return "a character has no form in the ECI's character set";
    case Error::OutOfMemory: return "out of memory";
    case Error::Internal: return "internal error";
  }
  return "unknown error";
}

// Many codes become few errors: a finder, timing or alignment failure all read as NotFound, so the
// caller can't tell which step failed. A code without a line here ends as Internal,
// QR_ERR_UNDEFINED among them, which is why the encode paths test for that one before calling
// this. A new engine code needs its own line to be reported as anything else.
Error FromEngine(QrResult code) {
  if (code == QR_OK) return Error::Ok;
  if (code == QR_ERR_MEMORY) return Error::OutOfMemory;
  if (code == QR_ERR_FINDER || code == QR_ERR_ALIGNMENT || code == QR_ERR_TIMING || code == QR_ERR_MATRIX_SIZE ||
      code == QR_ERR_FIT)
    return Error::NotFound;
  if (code == QR_ERR_TOO_MANY_ERRORS) return Error::TooManyErrors;
  if (code == QR_ERR_FORMAT_INFO) return Error::FormatInfo;
  if (code == QR_ERR_VERSION_INFO) return Error::VersionInfo;
  if (code == QR_ERR_CODED_DATA || code == QR_ERR_END_OF_DATA || code == QR_ERR_NO_DATA) return Error::CodedData;
  if (code == QR_ERR_UNSUPPORTED) return Error::Unsupported;
  if (code == QR_ERR_CAPACITY) return Error::TooMuchData;
  return Error::Internal;
}

}  // namespace qr2d
