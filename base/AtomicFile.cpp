#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace DravikBase {

namespace {

std::string Quoted(const std::string& name) { return "«" + name + "»"; }

/// The folder that holds name: what precedes its last slash.
std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

/// The name within its folder: what follows the last slash.
std::string LeafOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

/// Bytes gathered before one write: 64 KiB, some 440 record rows.
constexpr std::size_t BufferBytes = std::size_t{1} << 16;

/// What a temporary name adds to the target's: ".XXXXXX.part".
constexpr std::size_t TempSuffixBytes = 12;

/// The longest name a folder takes; 255 where it does not say.
std::size_t NameMaxOf(const std::string& folder) {
  const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return max > 0 ? static_cast<std::size_t>(max) : 255;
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

/// Renames from to to unless to exists; EEXIST when it does.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: test, then rename.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The named temporary files at work, for RemoveTemporaryFilesNow: paths in
// static storage that a signal handler may read. A slot is 0 when free, 1
// while its path is being written, 2 while it holds a path. A process has
// a few outputs at a time; a path beyond the slots or too long to keep is
// not kept (a file system that needs named temporary files is rare).
constexpr int TempSlots = 8;
char gTempPaths[TempSlots][PATH_MAX];
std::atomic<int> gTempState[TempSlots];
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

int KeepTempPath(const std::string& name) {
  if (name.size() >= PATH_MAX) return -1;
  for (int slot = 0; slot < TempSlots; ++slot) {
    int expected = 0;
    if (!gTempState[slot].compare_exchange_strong(expected, 1)) continue;
    std::memcpy(gTempPaths[slot], name.c_str(), name.size() + 1);
    gTempState[slot] = 2;
    return slot;
  }
  return -1;
}

}  // namespace

void RemoveTemporaryFilesNow() noexcept {
  for (int slot = 0; slot < TempSlots; ++slot)
    if (gTempState[slot] == 2) ::unlink(gTempPaths[slot]);
}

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
      throw EFileRefused(
          Quoted(fileName) + " — символьная ссылка, по которой не пройти: " + std::strerror(error),
          error);
    }
    target = resolved;
    std::free(resolved);
    if (::stat(target.c_str(), &info) != 0) {
      const int error = errno;
      throw EFileRefused(Quoted(fileName) + " — символьная ссылка на " + Quoted(target) + ": " +
                             std::strerror(error),
                         error);
    }
    how = Quoted(fileName) + " — символьная ссылка на " + Quoted(target) + ", а это ";
  }
  const std::string kind = FileKindOf(info.st_mode);
  if (!kind.empty()) {
    throw EFileRefused(how + kind + "; запись идёт только в обычный файл");
  }
  if (!replace) {
    throw EFileError("файл " + Quoted(fileName) + " уже существует; --force перезапишет его",
                     EEXIST);
  }
  return target;
}

TFileIdentity IdentityOf(const std::string& fileName) {
  struct stat info {};
  // A link that leads nowhere is refused as an output anyway; it is itself
  // then what the name denotes.
  if (::stat(fileName.c_str(), &info) == 0 || ::lstat(fileName.c_str(), &info) == 0)
    return {info.st_dev, info.st_ino, {}};
  if (::stat(FolderOf(fileName).c_str(), &info) == 0)
    return {info.st_dev, info.st_ino, LeafOf(fileName)};
  // Not even the folder is there: only the very same text is the same file.
  return {0, 0, fileName};
}

void CheckDistinct(const std::vector<TNamedFile>& outputs, const std::vector<TNamedFile>& inputs) {
  std::vector<std::pair<const TNamedFile*, TFileIdentity>> seen;
  for (const TNamedFile& input : inputs)
    if (!input.Name.empty()) seen.emplace_back(&input, IdentityOf(input.Name));
  // Each output against every input and every output before it.
  for (const TNamedFile& output : outputs) {
    if (output.Name.empty()) continue;
    const TFileIdentity identity = IdentityOf(output.Name);
    for (const auto& [other, otherIdentity] : seen) {
      if (!(identity == otherIdentity)) continue;
      const std::string which =
          output.Name == other->Name
              ? "называют один файл " + Quoted(output.Name)
              : "называют один и тот же файл: " + Quoted(other->Name) + " и " + Quoted(output.Name);
      throw EFileRefused(other->Option + " и " + output.Option + " " + which);
    }
    seen.emplace_back(&output, identity);
  }
}

TAtomicFile::TAtomicFile(std::string name, bool replace, TTempFile temp)
    : name_(std::move(name)), replace_(replace) {
  target_ = OutputTarget(name_, replace_);
  const std::string folder = FolderOf(target_);
  const std::string leaf = LeafOf(target_);
  // The final name is decided now: one the folder cannot take would lose the
  // whole run at its end.
  if (const std::size_t max = NameMaxOf(folder); leaf.size() > max) {
    throw EFileRefused("имя " + Quoted(leaf) + " слишком длинное: " + std::to_string(leaf.size()) +
                           " байт, а папка принимает имена не длиннее " + std::to_string(max),
                       ENAMETOOLONG);
  }
  if (target_.size() + TempSuffixBytes >= PATH_MAX) {
    throw EFileRefused(
        "путь " + Quoted(target_) + " слишком длинный: " + std::to_string(target_.size()) + " байт",
        ENAMETOOLONG);
  }
  struct stat info {};
  if (::stat(target_.c_str(), &info) == 0) {
    // The replaced file's read, write and execute bits; a set-user-ID bit is
    // not carried over to new contents.
    mode_ = info.st_mode & 0777;
    replaces_ = true;
  } else {
    mode_ = NewFileMode();
  }
  if (temp == TTempFile::Unnamed) {
    // The mode of O_TMPFILE is masked by the umask like any new file's.
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      const int error = errno;
      // A file system or kernel without O_TMPFILE says so with one of these.
      if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
        Fail("не удалось создать временный файл рядом с", name_, error);
    }
  }
  if (fd_ < 0) OpenNamed();
}

void TAtomicFile::OpenNamed() {
  const std::string leaf = LeafOf(target_);
  std::string pattern = leaf.size() + TempSuffixBytes <= NameMaxOf(FolderOf(target_))
                            ? target_ + ".XXXXXX.part"
                            : FolderOf(target_) + "/.dravik-XXXXXX.part";
  fd_ = ::mkstemps(pattern.data(), 5);
  if (fd_ < 0) Fail("не удалось создать временный файл рядом с", name_, errno);
  temp_ = pattern;
  slot_ = KeepTempPath(temp_);
  // mkstemp creates the file for its owner alone; Finish gives it its final
  // permissions.
}

TAtomicFile::~TAtomicFile() {
  if (!done_) Discard();
}

void TAtomicFile::Append(std::string_view unit) {
  if (broken_) throw EFileError(failure_, failureError_);
  // The buffer holds whole units only, so that a block that fails leaves
  // the units before it whole.
  if (!buffer_.empty() && buffer_.size() + unit.size() > BufferBytes) Flush();
  buffer_.append(unit);
  bufferEnds_.push_back(buffer_.size());
  size_ += static_cast<std::int64_t>(unit.size());
  ++units_;
}

void TAtomicFile::Flush() {
  const std::int64_t before = size_ - static_cast<std::int64_t>(buffer_.size());
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A short write is followed by one that says why (a full disk, a file
      // size limit). The units that went whole stay; a part of one is cut
      // off again.
      const int error = errno;
      const auto whole = std::upper_bound(bufferEnds_.begin(), bufferEnds_.end(), done);
      const std::size_t kept = whole == bufferEnds_.begin() ? 0 : *(whole - 1);
      units_ -= bufferEnds_.end() - whole;
      // Should even the cut fail, the file ends in part of a unit, which
      // readers of whole units leave out.
      if (::ftruncate(fd_, before + static_cast<std::int64_t>(kept)) == 0)
        size_ = before + static_cast<std::int64_t>(kept);
      buffer_.clear();
      bufferEnds_.clear();
      broken_ = true;
      failureError_ = error;
      failure_ = "не удалось записать " + Quoted(name_) + ": " + std::strerror(error);
      throw EFileError(failure_, error);
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  bufferEnds_.clear();
}

void TAtomicFile::Write(std::string_view text) {
  Append(text);
  Finish();
}

void TAtomicFile::Finish() {
  if (broken_) throw EFileError(failure_, failureError_);
  Settle();
  if (broken_) throw EFileError(failure_, failureError_);
}

void TAtomicFile::Settle() {
  if (finished_) return;
  if (!broken_) {
    try {
      Flush();
    } catch (const EFileError&) {
      // Failure() says it; the whole units are what the file holds.
    }
  }
  if (::fchmod(fd_, mode_) != 0) Fail("не удалось задать права файла", name_, errno);
  // On disk before it takes its name: a full disk that the file system
  // reports only now fails here, not later under the final name.
  if (::fsync(fd_) != 0) Fail("не удалось записать", name_, errno);
  finished_ = true;
}

int TAtomicFile::LinkTempName() {
  const std::string leaf = LeafOf(target_);
  const bool beside = leaf.size() + TempSuffixBytes <= NameMaxOf(FolderOf(target_));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = beside ? target_ + "." + RandomSuffix() + ".part"
                                    : FolderOf(target_) + "/.dravik-" + RandomSuffix() + ".part";
    const int error = LinkUnnamed(fd_, name);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    temp_ = name;
    slot_ = KeepTempPath(temp_);
    return 0;
  }
  return EEXIST;
}

int TAtomicFile::LinkAside(TCommitted& committed) {
  const std::string leaf = LeafOf(target_);
  const bool beside = leaf.size() + 4 <= NameMaxOf(FolderOf(target_));
  for (int n = 1; n < 1000; ++n) {
    const std::string name = beside ? target_ + "." + std::to_string(n)
                                    : FolderOf(target_) + "/dravik-" + std::to_string(n);
    const int error = temp_.empty() ? LinkUnnamed(fd_, name) : RenameNoReplace(temp_, name);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    if (!temp_.empty()) Forget();
    committed = {name, false};
    return 0;
  }
  return EEXIST;
}

TCommitted TAtomicFile::Commit() {
  Settle();
  TCommitted committed{name_, true};
  int error = 0;
  struct stat info {};
  if (replace_) {
    // Replacing is decided again: only a regular file is ever replaced,
    // whatever has happened to the name during the run.
    if (::lstat(target_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      error = LinkAside(committed);
    } else {
      if (temp_.empty()) error = LinkTempName();
      if (error == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) error = errno;
      if (error == 0) Forget();
    }
  } else {
    // Linking never replaces a name, a dangling link's included.
    error = temp_.empty() ? LinkUnnamed(fd_, target_) : RenameNoReplace(temp_, target_);
    if (error == 0 && !temp_.empty()) Forget();
    if (error == EEXIST) error = LinkAside(committed);
  }
  if (error != 0) Fail("не удалось дать имя файлу", name_, error);
  // The contents are on disk (Finish); closing cannot lose them now.
  ::close(fd_);
  fd_ = -1;
  done_ = true;
  return committed;
}

int TAtomicFile::Rename() {
  Finish();
  if (temp_.empty() && !replaces_) {
    const int error = LinkUnnamed(fd_, target_);
    if (error == 0) {
      renamed_ = true;
      return 0;
    }
    if (error != EEXIST || !replace_) return error;
  }
  if (temp_.empty()) {
    if (const int error = LinkTempName(); error != 0) return error;
  }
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
  if (!replace_) {
    if (const int error = RenameNoReplace(temp_, target_); error != 0) return error;
  } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    return errno;
  }
  Forget();
  renamed_ = true;
  return 0;
}

void TAtomicFile::Keep() {
  // After an exchange the replaced file is under the temporary name.
  if (exchanged_) ::unlink(temp_.c_str());
  Forget();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  done_ = true;
}

bool TAtomicFile::Undo() {
  bool undone = false;
  if (exchanged_) {
    undone =
        ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0 &&
        ::unlink(temp_.c_str()) == 0;
  } else {
    undone = !replaces_ && ::unlink(target_.c_str()) == 0;
  }
  Forget();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  done_ = true;
  return undone;
}

void TAtomicFile::Forget() {
  if (slot_ >= 0) gTempState[slot_] = 0;
  slot_ = -1;
  temp_.clear();
}

void TAtomicFile::Discard() {
  // A file without a name goes with its descriptor.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty() && !renamed_) ::unlink(temp_.c_str());
  Forget();
  done_ = true;
}

void TAtomicFile::Fail(const std::string& what, const std::string& name, int error) {
  Discard();
  throw EFileError(what + " " + Quoted(name) + ": " + std::strerror(error), error);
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
    throw EFileError(
        "не переименовать в «" + files[i]->Name() + "»: " + std::strerror(error) + undone, error);
  }
  for (TAtomicFile* file : files) file->Keep();
}

}  // namespace DravikBase
