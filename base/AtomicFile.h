// Files that appear under their names only whole: the one way every output of
// the programs is written (the run record, its CSV and table, the LAMMPS
// deck, the pictures). Everything about the name is decided when the file is
// made, before anything is written: where a link leads, what is there and
// whether it may be replaced, whether the name fits its folder, and the file
// the contents go to is created then too. The contents go to a file with no
// name in the target's folder (where the file system lacks those, a named
// temporary file beside the target), are flushed to the disk and linked in
// under the name at the end. A signal, a crash or a kill leaves nothing
// behind; a full disk leaves the units written whole.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace DravikBase {

/// A failed file step; what() names the file and gives the system's reason,
/// Error() the system's error number (0 when the fault is not the system's).
class EFileError : public std::runtime_error {
 public:
  explicit EFileError(const std::string& what, int error = 0)
      : std::runtime_error(what), error_(error) {}
  int Error() const { return error_; }

 private:
  int error_;
};

/// The name denotes something never written over (a folder, a device, a
/// FIFO, a socket, a symbolic link that leads to one of these or to
/// nothing), is longer than its folder allows, or denotes the same file as
/// another file of the same command. Decided before anything is written.
class EFileRefused : public EFileError {
 public:
  using EFileError::EFileError;
};

/// The file that writing to fileName replaces or creates: fileName itself
/// when nothing is there or a regular file is, the file a symbolic link leads
/// to when that is a regular file. Throws EFileRefused for everything else
/// (a folder, a device, a FIFO, a socket, a link to one of these or to
/// nothing), and EFileError when a file is there and replace is false.
std::string OutputTarget(const std::string& fileName, bool replace);

/// The permissions a file created now gets: 0666 less the umask.
mode_t NewFileMode();

/// What a file of this mode is, for a message ("папка", "устройство", ...);
/// empty for a regular file.
std::string FileKindOf(mode_t mode);

/// Which file a name denotes, links followed: the file's device and inode
/// where it exists; else its folder's, and its own name in that folder.
/// Two names denote one file exactly when their identities are equal.
struct TFileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  std::string Leaf;  ///< empty for a file that exists
  bool operator==(const TFileIdentity&) const = default;
};

/// The identity of fileName. Where not even its folder can be reached, the
/// name's own text stands for it.
TFileIdentity IdentityOf(const std::string& fileName);

/// A file a command names, with the option that names it ("--output").
struct TNamedFile {
  std::string Option;
  std::string Name;
};

/// Throws EFileRefused, naming both options, when an output denotes the same
/// file as another output or as an input: through a link, "./", another
/// hard link, or the very same text. Files with empty names are left out.
void CheckDistinct(const std::vector<TNamedFile>& outputs,
                   const std::vector<TNamedFile>& inputs = {});

/// Where a file's contents are kept until it is linked in.
enum class TTempFile {
  /// A file without a name (O_TMPFILE): nothing is left behind by a crash or
  /// a kill. Falls back to Named where the file system lacks it.
  Unnamed,
  /// "<target>.XXXXXX.part" beside the target (".dravik-XXXXXX.part" in its
  /// folder when the target's name is too long for that suffix).
  Named,
};

/// Removes the named temporary files at work, if any, and does nothing else:
/// for a signal handler that ends the process at once. Async-signal-safe.
/// Files without names need nothing; they go with the process.
void RemoveTemporaryFilesNow() noexcept;

/// Where a committed file went.
struct TCommitted {
  /// The name the file has now.
  std::string Name;
  /// False when the name asked for was taken meanwhile by something that may
  /// not be replaced (anything without replace; anything but a regular file
  /// with it), which was left as it is: Name is then a free name beside it.
  bool AsAsked = true;
};

/// One output file. Its contents are appended in units (a row, a line) and
/// buffered; the file is created at construction and named at Commit. Without
/// Commit, the temporary file goes with the object.
class TAtomicFile {
 public:
  /// Decides the target (OutputTarget), refuses a name longer than its folder
  /// allows, and creates the file the contents go to, with the permissions
  /// the file will have. Throws EFileRefused, or EFileError when the file
  /// exists and replace is false or the folder takes no new file.
  TAtomicFile(std::string name, bool replace, TTempFile temp = TTempFile::Unnamed);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  /// The name as given.
  const std::string& Name() const { return name_; }
  /// Where the contents go: Name(), or the file its link leads to.
  const std::string& TargetName() const { return target_; }
  /// The named temporary file; empty while the contents have no name.
  const std::string& TempName() const { return temp_; }

  /// Appends one unit. A failed write (a full disk, a file size limit)
  /// throws EFileError with the system's error; the file then keeps every
  /// unit that reached the disk whole, and takes no more.
  void Append(std::string_view unit);
  /// Bytes of the units taken and still kept.
  std::int64_t Size() const { return size_; }
  /// The units taken and still kept.
  std::int64_t Units() const { return units_; }
  /// The message of the write that failed; empty while none has.
  const std::string& Failure() const { return failure_; }

  /// The whole contents at once: Append, then Finish.
  void Write(std::string_view text);
  /// Writes what is buffered and flushes the file to the disk with the
  /// permissions it will have. Throws EFileError, also when a write has
  /// failed before.
  void Finish();

  /// Writes what is buffered and flushes the file to the disk, keeping the
  /// units written whole where a write fails (Failure() then says why), and
  /// gives the file its name. With replace, a regular file there is
  /// replaced; without it, nothing is. What took the name
  /// meanwhile and may not be replaced is left as it is, and the file takes
  /// a free name beside it instead (TCommitted::AsAsked false). Throws
  /// EFileError when the file cannot be named at all.
  TCommitted Commit();

  /// For RenameTogether, after Finish: puts the file under its name; a file
  /// it replaces stays under the temporary name, so that Undo can put it
  /// back, until Keep. Returns the system's error, 0 on success; EEXIST when
  /// the name was taken meanwhile and replace is false.
  int Rename();
  /// After Rename: drops the file replaced.
  void Keep();
  /// After Rename: puts back what was there before. False when it cannot.
  bool Undo();

  /// Removes the temporary file now; nothing is left under either name.
  void Discard();

 private:
  void OpenNamed();
  void Flush();
  /// Flushes what can be flushed and syncs; a failed write only cuts the
  /// file back to its whole units.
  void Settle();
  /// Gives the file without a name a named temporary name in its folder.
  int LinkTempName();
  int LinkAside(TCommitted& committed);
  void Forget();
  [[noreturn]] void Fail(const std::string& what, const std::string& name, int error);

  std::string name_;
  std::string target_;
  std::string temp_;
  bool replace_ = false;
  mode_t mode_ = 0;
  bool replaces_ = false;  ///< a regular file was at the target at the start
  int fd_ = -1;
  int slot_ = -1;  ///< the temporary name's slot for RemoveTemporaryFilesNow
  std::int64_t size_ = 0;
  std::int64_t units_ = 0;
  std::string buffer_;
  /// Where each unit in the buffer ends.
  std::vector<std::size_t> bufferEnds_;
  std::string failure_;
  int failureError_ = 0;
  bool broken_ = false;  ///< a write has failed: no further unit is taken
  bool finished_ = false;
  bool renamed_ = false;
  bool exchanged_ = false;
  bool done_ = false;
};

/// Gives the files their names: all of them, or, when one cannot be renamed,
/// none (those already renamed are put back as they were, where the file
/// system can exchange two names). Each must be finished. Throws EFileError
/// saying which were put back.
void RenameTogether(const std::vector<TAtomicFile*>& files);

}  // namespace DravikBase
