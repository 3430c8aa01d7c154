#include "record/RecordWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DravikRecord {

namespace {

/// Bytes gathered before one write: 64 KiB, some 440 rows.
constexpr std::size_t BufferBytes = std::size_t{1} << 16;

std::string Quoted(const std::string& name) { return "«" + name + "»"; }

/// The permissions a file created now gets: 0666 less the umask. Reading
/// the umask means setting it, so it is put straight back.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

TRecordWriter::TRecordWriter(std::string fileName, bool replace)
    : fileName_(std::move(fileName)), replace_(replace) {
  struct stat info {};
  if (::stat(fileName_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) throw EWriteError(Quoted(fileName_) + " — это папка");
    if (!replace_) {
      throw EWriteError("файл " + Quoted(fileName_) +
                        " уже существует; --force перезапишет его");
    }
  }
  // mkstemp wants a writable template ending in six X.
  std::string pattern = fileName_ + ".XXXXXX.part";
  fd_ = ::mkstemps(pattern.data(), 5);
  if (fd_ < 0) {
    const int error = errno;
    Fail("не удалось создать временный файл рядом с", fileName_, error);
  }
  tempName_ = pattern;
  // mkstemp creates the file for its owner alone; the record is an ordinary
  // file once renamed.
  if (::fchmod(fd_, NewFileMode()) != 0) Fail("не удалось задать права файла", tempName_, errno);
  buffer_.reserve(BufferBytes);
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
      Fail("не удалось записать", tempName_, errno);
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
  if (::fsync(fd_) != 0) Fail("не удалось записать", tempName_, errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("не удалось записать", tempName_, errno);

  if (replace_) {
    if (::rename(tempName_.c_str(), fileName_.c_str()) != 0) {
      Fail("не удалось переименовать временный файл в", fileName_, errno);
    }
  } else if (::renameat2(AT_FDCWD, tempName_.c_str(), AT_FDCWD, fileName_.c_str(),
                         RENAME_NOREPLACE) != 0) {
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system without the no-replace rename: test, then rename.
      struct stat info {};
      if (::lstat(fileName_.c_str(), &info) == 0) {
        error = EEXIST;
      } else if (::rename(tempName_.c_str(), fileName_.c_str()) == 0) {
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
  done_ = true;
}

void TRecordWriter::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempName_.empty()) ::unlink(tempName_.c_str());
  done_ = true;
}

void TRecordWriter::Fail(const std::string& what, const std::string& name, int error) {
  Discard();
  throw EWriteError(what + " " + Quoted(name) + ": " + std::strerror(error));
}

}  // namespace DravikRecord
