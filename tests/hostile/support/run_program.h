// SPDX-License-Identifier: Apache-2.0
// Runs a program to its end with captured output, optionally as an
// unprivileged user, and runs test code the same way in a child process.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The qr2d of this build, or "" when it is not built.
inline std::string Qr2d() {
#ifdef QR2D_PROGRAM
  return QR2D_PROGRAM;
#else
  return std::string();
#endif
}

struct ProgramRun {
  int exitStatus = -1;  // -1 when the program did not exit normally (a signal)
  std::string out;
  std::string err;
};

// Runs program with args in folder cwd, standard input from /dev/null.
// unprivileged: when the tests run as root, the program runs as kNobody, so
// that file permissions apply to it. A program still running after
// timeoutSeconds is killed (SIGALRM), so a hang fails the test, not CTest.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd, bool unprivileged = false, unsigned timeoutSeconds = 600);

// Calls body in a child process (as kNobody when running as root) and returns
// its result, -1 when the child did not exit normally.
int RunUnprivileged(const std::function<int()>& body);

// Calls body in a child process as the same user: for limits (setrlimit)
// that must not bind the test program itself. -1 as above.
int RunInChild(const std::function<int()>& body);
