// SPDX-License-Identifier: Apache-2.0
#include "support/peer_tools.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {
// Single quotes keep the shell from interpreting anything inside them. A quote in the text closes
// the string, adds an escaped quote and opens a new string, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + Quote(name) + " >/dev/null 2>&1").c_str()) == 0;
}

std::optional<std::string> RunTool(const std::vector<std::string>& argv) {
  std::string command;
  for (const auto& a : argv) command += Quote(a) + " ";
  // With standard input on /dev/null a tool cannot sit waiting for a terminal.
  command += "2>/dev/null </dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  // The output was read to its end first. A failing status discards even that output.
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

std::vector<std::string> QrencodeMatrix(const std::string& text) {
  std::vector<std::string> rows;
  const auto out = RunTool({"qrencode", "-t", "ASCII", "-m", "0", "-l", "M", text});
  if (!out) return rows;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);) {
    std::string row;
    // The bound amounts to i < line.size(): 42 characters give i = 0 to 40, hence 21 modules.
    for (std::size_t i = 0; i + 1 < line.size() + 1; i += 2) row += line[i] == '#' ? '#' : ' ';  // two characters a module
    rows.push_back(row);
  }
  return rows;
}
