#include "record/RecordWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace DravikRecord {

namespace {

/// The named temporary file of the writer at work, for
/// RemoveTemporaryFileNow: a path in static storage that a signal handler may
/// read, valid while the flag is set. A path too long to keep is not kept
/// (the system refuses such a name anyway).
char gTempPath[4096];
volatile std::sig_atomic_t gTempPathKept = 0;

void KeepTempPath(const std::string& name) {
  gTempPathKept = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (name.size() >= sizeof gTempPath) return;
  std::memcpy(gTempPath, name.c_str(), name.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gTempPathKept = 1;
}

void ForgetTempPath() { gTempPathKept = 0; }

/// Bytes gathered before one write: 64 KiB, some 440 rows.
constexpr std::size_t BufferBytes = std::size_t{1} << 16;

std::string Quoted(const std::string& name) { return "«" + name + "»"; }

/// The folder that holds name: what precedes its last slash.
std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace

namespace {

/// Gives the file open as fd, which has no name, the name `name`; fails with
/// EEXIST when the name is taken, whatever takes it.
int LinkUnnamed(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return errno;
  // Linking by descriptor alone needs a privilege; the descriptor's entry in
  // /proc does not.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
}

/// Six random letters and digits, as mkstemp puts in place of its X.
std::string RandomSuffix() {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, int(sizeof Letters) - 2);
  std::string suffix(6, ' ');
  for (char& c : suffix) c = Letters[pick(random)];
  return suffix;
}

}  // namespace

void RemoveTemporaryFileNow() noexcept {
  if (gTempPathKept) ::unlink(gTempPath);
}

TRecordWriter::TRecordWriter(std::string fileName, bool replace, TTempFile temp)
    : fileName_(std::move(fileName)), replace_(replace) {
  target_ = DravikBase::OutputTarget(fileName_, replace_);
  if (temp == TTempFile::Unnamed) {
    // The mode of O_TMPFILE is masked by the umask like any new file's.
    fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      const int error = errno;
      // A file system or kernel without O_TMPFILE says so with one of these.
      if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
        Fail("не удалось создать временный файл рядом с", fileName_, error);
      }
    }
  }
  if (fd_ < 0) OpenNamed();
  buffer_.reserve(BufferBytes);
}

void TRecordWriter::OpenNamed() {
  // mkstemp wants a writable template ending in six X.
  std::string pattern = target_ + ".XXXXXX.part";
  fd_ = ::mkstemps(pattern.data(), 5);
  if (fd_ < 0) Fail("не удалось создать временный файл рядом с", fileName_, errno);
  tempName_ = pattern;
  KeepTempPath(tempName_);
  // mkstemp creates the file for its owner alone; the record is an ordinary
  // file once renamed.
  if (::fchmod(fd_, DravikBase::NewFileMode()) != 0)
    Fail("не удалось задать права файла", tempName_, errno);
}

TRecordWriter::~TRecordWriter() {
  if (!done_) Discard();
}

void TRecordWriter::Append(const TRecordRow& row) {
  for (long double value : row) {
    const auto bytes = DravikPlot::EncodeExtended(value);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
  ++rows_;
  if (buffer_.size() + DravikPlot::RowBytes > BufferBytes) Flush();
}

void TRecordWriter::Flush() {
  const std::uint8_t* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, p, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("не удалось записать", ShownName(), errno);
    }
    // A short write is followed by one that reports why (a full disk).
    p += written;
    left -= static_cast<std::size_t>(written);
  }
  buffer_.clear();
}

void TRecordWriter::Commit() {
  Flush();
  // On disk before it takes the final name: a full disk that the file system
  // reports only now fails here, not later under the final name.
  if (::fsync(fd_) != 0) Fail("не удалось записать", ShownName(), errno);
  if (replace_) CheckTargetStillRegular();
  if (tempName_.empty()) {
    CommitUnnamed();
  } else {
    CommitNamed();
  }
  done_ = true;
}

// With replace, only a regular file is replaced: the check at the start
// covers the run, this one what has happened to the name meanwhile. The new
// file takes the permission bits of the one it replaces.
void TRecordWriter::CheckTargetStillRegular() {
  struct stat info {};
  if (::lstat(target_.c_str(), &info) != 0) return;
  if (S_ISREG(info.st_mode)) {
    // Read, write and execute bits only: a set-user-ID bit is not carried
    // over to new contents.
    if (::fchmod(fd_, info.st_mode & 0777) != 0) {
      Fail("не удалось задать права файла", fileName_, errno);
    }
    return;
  }
  Discard();
  throw EWriteError("на месте " + Quoted(target_) + " во время расчёта появился не файл (" +
                    (S_ISLNK(info.st_mode) ? std::string("символьная ссылка")
                                           : DravikBase::FileKindOf(info.st_mode)) +
                    "); он оставлен как есть");
}

void TRecordWriter::CommitUnnamed() {
  if (!replace_) {
    // The link fails on any name that exists, a dangling link included.
    const int error = LinkUnnamed(fd_, target_);
    if (error == EEXIST) {
      Discard();
      throw EWriteError("файл " + Quoted(fileName_) +
                        " появился во время расчёта; --force перезапишет его");
    }
    if (error != 0) Fail("не удалось дать имя файлу", fileName_, error);
  } else {
    // A link never replaces a name: the file takes a fresh name beside the
    // target and is renamed over it.
    for (int attempt = 0;; ++attempt) {
      const std::string name = target_ + "." + RandomSuffix() + ".part";
      const int error = LinkUnnamed(fd_, name);
      if (error == 0) {
        tempName_ = name;
        KeepTempPath(tempName_);
        break;
      }
      if (error != EEXIST || attempt == 100) Fail("не удалось дать имя файлу", fileName_, error);
    }
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) {
      Fail("не удалось переименовать временный файл в", fileName_, errno);
    }
    ForgetTempPath();
    tempName_.clear();
  }
  // The rows are on disk (fsync above); closing cannot lose them now.
  ::close(fd_);
  fd_ = -1;
}

void TRecordWriter::CommitNamed() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("не удалось записать", tempName_, errno);

  if (replace_) {
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) {
      Fail("не удалось переименовать временный файл в", fileName_, errno);
    }
  } else if (::renameat2(AT_FDCWD, tempName_.c_str(), AT_FDCWD, target_.c_str(),
                         RENAME_NOREPLACE) != 0) {
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system without the no-replace rename: test, then rename.
      struct stat info {};
      if (::lstat(target_.c_str(), &info) == 0) {
        error = EEXIST;
      } else if (::rename(tempName_.c_str(), target_.c_str()) == 0) {
        error = 0;
      } else {
        error = errno;
      }
    }
    if (error == EEXIST) {
      Discard();
      throw EWriteError("файл " + Quoted(fileName_) +
                        " появился во время расчёта; --force перезапишет его");
    }
    if (error != 0) Fail("не удалось переименовать временный файл в", fileName_, error);
  }
  ForgetTempPath();
}

void TRecordWriter::Discard() {
  // A file without a name goes with its descriptor.
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempName_.empty()) {
    ForgetTempPath();
    ::unlink(tempName_.c_str());
  }
  done_ = true;
}

void TRecordWriter::Fail(const std::string& what, const std::string& name, int error) {
  Discard();
  throw EWriteError(what + " " + Quoted(name) + ": " + std::strerror(error));
}

}  // namespace DravikRecord
