// What another process has open: for the tests that kill or interrupt a
// program while it writes a file that may have no name yet.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace DravikTestSupport {

/// Waits until process pid has bytes on disk in a file it holds open in
/// folder (a file without a name included), other than the file `except`,
/// or until a minute has passed; true when it has.
inline bool WaitUntilWriting(pid_t pid, const std::filesystem::path& folder,
                             const std::string& except = {}) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  const std::string prefix = (folder / "").string();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fds, ignored)) {
      const std::string to = std::filesystem::read_symlink(entry.path(), ignored).string();
      struct stat info {};
      if (to.rfind(prefix, 0) == 0 && to != except && ::stat(entry.path().c_str(), &info) == 0 &&
          info.st_size > 0)
        return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace DravikTestSupport
