// SPDX-License-Identifier: Apache-2.0
// A file's name as qr2d prints it beside its results and messages: on a
// terminal with its control characters shown, not obeyed, as decoded texts
// are (a name can hold an escape sequence too); elsewhere as it is.
#pragma once

#include <cstdio>
#include <string>

std::string ShownName(const std::string& file, std::FILE* stream);
