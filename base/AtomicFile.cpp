#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace DravikBase {

namespace {

std::string Quoted(const std::string& name) { return "«" + name + "»"; }

}  // namespace

mode_t NewFileMode() {
  // Reading the umask means setting it, so it is put straight back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string FileKindOf(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "папка";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "устройство";
  if (S_ISFIFO(mode)) return "канал (FIFO)";
  if (S_ISSOCK(mode)) return "сокет";
  return "не обычный файл";
}

std::string OutputTarget(const std::string& fileName, bool replace) {
  struct stat info {};
  // Nothing there, or a folder on the way that cannot be searched: the
  // temporary file says why, if anything is wrong.
  if (::lstat(fileName.c_str(), &info) != 0) return fileName;

  std::string target = fileName;
  std::string how = Quoted(fileName) + " — это ";
  if (S_ISLNK(info.st_mode)) {
    char* resolved = ::realpath(fileName.c_str(), nullptr);
    if (resolved == nullptr) {
      const int error = errno;
      if (error == ENOENT) {
        throw EFileRefused(Quoted(fileName) +
                           " — символьная ссылка на несуществующий файл; запись идёт только " +
                           "в обычный файл, по ссылке — только в существующий");
      }
      throw EFileRefused(Quoted(fileName) +
                         " — символьная ссылка, по которой не пройти: " + std::strerror(error));
    }
    target = resolved;
    std::free(resolved);
    if (::stat(target.c_str(), &info) != 0) {
      throw EFileRefused(Quoted(fileName) + " — символьная ссылка на " + Quoted(target) + ": " +
                         std::strerror(errno));
    }
    how = Quoted(fileName) + " — символьная ссылка на " + Quoted(target) + ", а это ";
  }
  const std::string kind = FileKindOf(info.st_mode);
  if (!kind.empty()) {
    throw EFileRefused(how + kind + "; запись идёт только в обычный файл");
  }
  if (!replace) {
    throw EFileError("файл " + Quoted(fileName) + " уже существует; --force перезапишет его");
  }
  return target;
}

TAtomicFile::TAtomicFile(std::string name, bool replace) : name_(std::move(name)) {
  target_ = OutputTarget(name_, replace);
  struct stat info {};
  if (::stat(target_.c_str(), &info) == 0) {
    // The replaced file's read, write and execute bits; a set-user-ID bit is
    // not carried over to new contents.
    mode_ = info.st_mode & 0777;
    replaces_ = true;
  } else {
    mode_ = NewFileMode();
  }
}

TAtomicFile::~TAtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty() && !renamed_) ::unlink(temp_.c_str());
}

void TAtomicFile::Write(const std::string& text) {
  Append(text);
  Finish();
}

void TAtomicFile::Append(std::string_view text) {
  if (fd_ < 0) {
    temp_ = target_ + ".XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
      temp_.clear();
      Fail("не создать файл рядом с", name_, errno);
    }
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("не записать", temp_, errno);
    done += static_cast<std::size_t>(n);
  }
}

void TAtomicFile::Finish() {
  if (fd_ < 0) Append({});  // an empty file is a file too
  if (::fchmod(fd_, mode_) != 0) Fail("не изменить права", temp_, errno);
  if (::fsync(fd_) != 0) Fail("не записать", temp_, errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("не записать", temp_, errno);
}

int TAtomicFile::Rename() {
  if (replaces_) {
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
      exchanged_ = true;
      renamed_ = true;
      return 0;
    }
    // A file system that cannot exchange two names: a plain replace, which
    // Undo cannot take back.
    if (errno != EINVAL && errno != ENOSYS) return errno;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return errno;
  renamed_ = true;
  return 0;
}

void TAtomicFile::Keep() {
  if (exchanged_) ::unlink(temp_.c_str());
}

bool TAtomicFile::Undo() {
  if (exchanged_) {
    return ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0 &&
           ::unlink(temp_.c_str()) == 0;
  }
  return !replaces_ && ::unlink(target_.c_str()) == 0;
}

void TAtomicFile::Fail(const std::string& what, const std::string& name, int error) {
  throw EFileError(what + " «" + name + "»: " + std::strerror(error));
}

void RenameTogether(const std::vector<TAtomicFile*>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int error = files[i]->Rename();
    if (error == 0) continue;
    std::string undone;
    for (std::size_t k = i; k-- > 0;) {
      undone += files[k]->Undo() ? "; «" + files[k]->Name() + "» возвращён прежним"
                                 : "; «" + files[k]->Name() + "» уже заменён, прежний не вернуть";
    }
    throw EFileError("не переименовать в «" + files[i]->Name() + "»: " + std::strerror(error) +
                     undone);
  }
  for (TAtomicFile* file : files) file->Keep();
}

}  // namespace DravikBase
