// Files that appear under their names only whole: written beside the target
// under a temporary name, flushed to the disk, and renamed over it. Only a
// regular file or a free name is ever written to; a symbolic link is
// followed to the file it leads to and stays a link. Shared by the run
// recorder's record and the LAMMPS exporter's deck.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace DravikBase {

/// A failed file step; what() names the file and gives the system's reason.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The name denotes something never written over: a folder, a device, a
/// FIFO, a socket, or a symbolic link that leads to one of these or to
/// nothing. Decided before anything is written.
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

/// A file written whole to a temporary file beside its target, which takes
/// the target's name at Rename. The target is checked at construction
/// (OutputTarget); the new file gets the permission bits of the regular file
/// it replaces, else those of a new file. Without Rename, the temporary file
/// goes with the object.
class TAtomicFile {
 public:
  TAtomicFile(std::string name, bool replace);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  const std::string& Name() const { return name_; }

  /// Writes the whole text to the temporary file and flushes it to the disk
  /// with the permissions the file will have. Throws EFileError.
  void Write(const std::string& text);
  /// Writes a file in pieces: Append each, then Finish, which flushes it to
  /// the disk as Write does. Throws EFileError.
  void Append(std::string_view text);
  void Finish();

  /// Puts the written file under its name. The file it replaces stays under
  /// the temporary name, so that Undo can put it back, until Keep. Returns
  /// the system's error, 0 on success.
  int Rename();
  /// After Rename: drops the file replaced.
  void Keep();
  /// After Rename: puts back what was there before. False when it cannot.
  bool Undo();

 private:
  [[noreturn]] static void Fail(const std::string& what, const std::string& name, int error);

  std::string name_;
  std::string target_;
  std::string temp_;
  mode_t mode_ = 0;
  bool replaces_ = false;
  int fd_ = -1;
  bool renamed_ = false;
  bool exchanged_ = false;
};

/// Gives the files their names: all of them, or, when one cannot be renamed,
/// none (those already renamed are put back as they were, where the file
/// system can exchange two names). Throws EFileError saying which were put
/// back.
void RenameTogether(const std::vector<TAtomicFile*>& files);

}  // namespace DravikBase
