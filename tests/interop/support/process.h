// SPDX-License-Identifier: Apache-2.0
// Runs an external program and collects its standard output.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;  // exit status, or -1 when it could not be run or was killed
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
};

// argv[0] is looked up in PATH when it has no slash; standard input comes
// from the file stdinPath.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinPath = "/dev/null");

// True when the program can be found in PATH (or exists, given a path).
bool HaveProgram(const std::string& name);
