// SPDX-License-Identifier: Apache-2.0
#include "support/peer_tools.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <mutex>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

// Runs outside programs through the shell and carries their input and output in temporary files.
// RunCommand takes three fresh paths, fills one with the input, redirects the standard streams to
// them and reads the results back. It passes the command to the shell as it stands, so callers
// quote risky words with ShellQuote. Paths come from one shared registry, which removes leftovers
// when the test program ends.
bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + ShellQuote(name) + " >/dev/null 2>&1").c_str()) == 0;
}

namespace {

// Every temporary path handed out goes when the test program ends.
class TempFiles : public testing::Environment {
 public:
  std::string Next(const std::string& stem) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The process id keeps test programs that run side by side apart. The count is read before the
    // push, so numbering starts at 0 and a repeated stem still gets a new path.
    paths_.push_back(testing::TempDir() + "qr_decoder_" + std::to_string(getpid()) + "_" +
                     std::to_string(paths_.size()) + "_" + stem);
    return paths_.back();
  }
  void TearDown() override {
    for (const std::string& p : paths_) std::remove(p.c_str());
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

// GoogleTest owns the environment and deletes it. Registration happens during static
// initialization, so TempPath must not be called from another file's static initializers.
TempFiles* const kTempFiles = static_cast<TempFiles*>(testing::AddGlobalTestEnvironment(new TempFiles));

}  // namespace

std::string TempPath(const std::string& stem) { return kTempFiles->Next(stem); }

std::string ShellQuote(const std::string& word) {
  std::string q = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped quote
  // and reopens it: it's becomes 'it'\''s'.
  for (const char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

RunResult RunCommand(const std::string& command, const std::string& input) {
  const std::string in = TempPath("stdin");
  const std::string out = TempPath("stdout");
  const std::string err = TempPath("stderr");
  WriteFile(in, input);
  const int raw = std::system((command + " <" + in + " >" + out + " 2>" + err).c_str());
  RunResult r;
  // The raw value is a wait status, so the exit code has to be extracted from it.
  r.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

Bytes ParseAsciiModules(const std::string& text, int& size) {
  std::vector<std::string> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) rows.push_back(line);
  size = static_cast<int>(rows.size());
  Bytes m;
  for (const std::string& row : rows) {
    // The picture must be square at two characters per module: 21 rows need 42 characters each. On
    // refusal, size already holds the row count.
    if (row.size() != 2 * rows.size()) return {};
    for (std::size_t c = 0; c < row.size(); c += 2) m.push_back(row[c] == '#' ? 1 : 0);
  }
  return m;
}
