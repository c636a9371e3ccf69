// SPDX-License-Identifier: Apache-2.0
// Running the command-line peers and programs of the tests.
#pragma once

#include <string>
#include <vector>

#include "support/symbol_fixture.h"

// True when a program of that name is on the PATH.
bool HaveProgram(const std::string& name);

// A fresh path in the test's temporary folder.
std::string TempPath(const std::string& stem);

// Quotes a word for /bin/sh.
std::string ShellQuote(const std::string& word);

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

struct RunResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};
// Runs a shell command line with optional standard input.
RunResult RunCommand(const std::string& command, const std::string& input = "");

// Reads `qrencode -t ASCII -m 0` output: two characters per module, '#' dark.
// Empty when the text is not such a picture.
Bytes ParseAsciiModules(const std::string& text, int& size);
