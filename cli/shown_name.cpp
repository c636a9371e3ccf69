// SPDX-License-Identifier: Apache-2.0
#include "cli/shown_name.h"

#include <unistd.h>

#include "text/terminal_safe.h"

using namespace qr2d::engine;

// Asks isatty about the stream being written, so stdout and stderr may differ.
std::string ShownName(const std::string& file, std::FILE* stream) {
  return isatty(fileno(stream)) ? EscapeForTerminal(file) : file;
}
