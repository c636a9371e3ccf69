// SPDX-License-Identifier: Apache-2.0
#include "engine/result.h"

namespace qr2d::engine {

namespace {
// Null until installed; being per thread, a tracer gets only its own thread's reports.
thread_local QrErrorTracer g_tracer = nullptr;
}

void QrReportError(QrResult code, const char* text) {
  if (g_tracer != nullptr) g_tracer(code, text);
}

// A caller can restore the returned tracer afterwards.
QrErrorTracer QrSetErrorTracer(QrErrorTracer tracer) {
  QrErrorTracer previous = g_tracer;
  g_tracer = tracer;
  return previous;
}

}  // namespace qr2d::engine
