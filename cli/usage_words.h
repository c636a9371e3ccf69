// SPDX-License-Identifier: Apache-2.0
// Usage errors in plain words, as "qr2d encode: -l needs a level: L, M, Q or
// H", in place of the option parser's own ("--level: 1 required L|M|Q|H
// missing", ranges up to 1.8e308, the program's whole path).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

class UsageWords {
 public:
  // What the option takes, said after "needs": "a level: L, M, Q or H".
  CLI::Option* Needs(CLI::Option* option, std::string words);

  // The line for a parse error of app (the whole program) that is no call
  // for help or version; args: the command line after the program's name.
  std::string Message(const CLI::App& app, const CLI::Error& error, const std::vector<std::string>& args) const;

 private:
  std::map<const CLI::Option*, std::string> needs_;
};

// A first argument that is neither a command nor an option of app, in words;
// nothing when the command line starts with one.
std::optional<std::string> UnknownCommand(const CLI::App& app, int argc, const char* const* argv);
