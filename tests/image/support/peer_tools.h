// SPDX-License-Identifier: Apache-2.0
// Runs the independent QR tools (qrencode, ZXingReader, zbarimg) that serve
// as peers: pictures they write are read here, pictures written here are read
// by them.
#pragma once

#include <optional>
#include <string>
#include <vector>

// True when the program is on PATH.
bool HaveTool(const std::string& name);

// Standard output of the command (arguments are single-quoted; standard error
// is dropped), or nothing when it could not run or failed.
std::optional<std::string> RunTool(const std::vector<std::string>& argv);

// The module matrix of `text` as qrencode draws it: one string per row, '#'
// dark and ' ' light, no quiet zone.
std::vector<std::string> QrencodeMatrix(const std::string& text);
