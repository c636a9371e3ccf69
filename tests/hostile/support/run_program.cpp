// SPDX-License-Identifier: Apache-2.0
#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/hostile_files.h"

namespace {

// In a child: gives up root, so that permissions apply.
void DropRoot() {
  if (geteuid() != 0) return;
  // Groups and gid go first, since changing them needs the root rights that setuid gives up; a
  // failure ends the child rather than let it go on as root.
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the program that an unprivileged child can run even when the
// build tree lies in a folder only root may enter (a private clone, say).
class ReachableCopy {
 public:
  explicit ReachableCopy(const std::string& program) : path_(program) {
    // path_ stays the program as given when no copy is needed or the folder cannot be made.
    if (program.empty() || geteuid() != 0) return;
    char dir[] = "/tmp/qr-unprivileged.XXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    dir_ = dir;
    // mkdtemp makes the folder with mode 0700, which would keep the unprivileged child out.
    std::filesystem::permissions(dir_, std::filesystem::perms(0755));
    const auto copy = dir_ / std::filesystem::path(program).filename();
    std::filesystem::copy_file(program, copy);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    path_ = copy.string();
  }
  ~ReachableCopy() {
    // With an error_code a failed removal is dropped; an exception leaving a destructor would end
    // the test program.
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  ReachableCopy(const ReachableCopy&) = delete;
  ReachableCopy& operator=(const ReachableCopy&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

int StatusOf(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A child killed by a signal, such as the SIGALRM of the time limit, has no exit code and gives
  // -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd, bool unprivileged, unsigned timeoutSeconds) {
  // Output goes to files beside the working folder, so the folder itself
  // shows whether the program wrote anything.
  const std::string base = cwd.string() + ".run";
  const std::string outPath = base + ".out", errPath = base + ".err";
  // Lives until RunProgram returns, so the copy is removed after the child has ended; the child
  // leaves by exec or _exit and does not run the destructor.
  const ReachableCopy reachable(unprivileged ? program : std::string());
  const std::string& run_path = unprivileged ? reachable.Path() : program;
  std::vector<char*> argv;
  // argv[0] keeps the path the caller gave even when the copy is what runs.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    // Root is given up after the output files are opened and the folder entered, as kNobody may be
    // allowed neither.
    if (unprivileged) DropRoot();
    alarm(timeoutSeconds);  // survives the exec
    execv(run_path.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  run.exitStatus = StatusOf(pid);
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return run;
}

int RunUnprivileged(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    DropRoot();
    // _exit skips the exit handlers and stdio buffers inherited from the test program. The status
    // keeps eight bits, so a body returning 256 reads as 0 and one returning -1 as 255.
    _exit(body());
  }
  return StatusOf(pid);
}

int RunInChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) _exit(body());
  return StatusOf(pid);
}
