// Shared by the recorder tests: a temporary folder, a small fast recording,
// and reading a file back.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "model/DravikCore.h"
#include "plot/RunRecord.h"
#include "record/RecordOptions.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace DravikRecordTest {

using DravikTestSupport::TTempDir;

inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

/// A hot rectangle of 40 molecules asked for (the shape holds 32) in a
/// small heated vessel: wall hits and supplied energy from the first tens of
/// cycles, the first gas after a hundred, a few milliseconds per hundred
/// cycles.
inline DravikRecord::TRecordOptions SmallRun(const std::string& output,
                                             std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {
      "-o",       output, "--molecules", "40",  "--shape",    "rectangle",
      "--size",   "6e-7", "--start-ek",  "5",   "--delta-ek", "0.05",
      "--max-el", "1",    "--cycles",    "120", "--seed",     "7"};
  args.insert(args.end(), extra.begin(), extra.end());
  return DravikRecord::ParseOptions(args, '.');
}

/// Every whole row of a run-record file, read through the plotting tab's
/// reader: columns[c][r + 1] is row r of column c.
inline std::vector<std::vector<long double>> ReadColumns(const std::string& name,
                                                         std::int32_t& rows) {
  DravikPlot::TRecordFile file;
  file.Open(name);
  rows = file.RowCount();
  std::vector<std::vector<long double>> columns(DravikPlot::RecordColumns);
  for (int c = 0; c < DravikPlot::RecordColumns; ++c) file.ReadRecordColumn(c, rows, columns[c]);
  file.Close();
  return columns;
}

/// A started dravik-record with its standard error going to a file; with a
/// limit, the child runs under it (RLIMIT_AS by default, or the resource
/// given).
class TProcess {
 public:
  TProcess(const std::vector<std::string>& args, const std::string& errorFile,
           std::optional<rlim_t> addressSpace = std::nullopt, int resource = RLIMIT_AS) {
    std::vector<std::string> all = {DRAVIK_RECORD_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (addressSpace) {
      // posix_spawn sets no resource limit: fork, and only async-signal-safe
      // calls in the child before exec.
      const rlimit limit{*addressSpace, *addressSpace};
      pid_ = ::fork();
      if (pid_ == 0) {
        const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = ::open("/dev/null", O_WRONLY);
        if (err < 0 || out < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
            ::dup2(out, STDOUT_FILENO) < 0 || ::setrlimit(resource, &limit) != 0) {
          ::_exit(127);
        }
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
      }
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }

  /// The exit status, or 1000 + the signal that ended the process.
  int Wait() {
    int status = 0;
    if (pid_ < 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  void Signal(int signal) { ::kill(pid_, signal); }
  pid_t Pid() const { return pid_; }
  ~TProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace DravikRecordTest
