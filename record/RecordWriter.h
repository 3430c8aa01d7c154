// Writing a run-record file so that it appears under its name only whole:
// the rows go to a file without a name in the target's folder, which gets
// the final name once the last row is on disk. Where the file system cannot
// make a file without a name, a named temporary file beside the target takes
// its place and is renamed at the end.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "record/RecordRow.h"

namespace DravikRecord {

/// A failed file step; what() names the file and gives the system's reason.
using EWriteError = DravikBase::EFileError;
/// The output name denotes something a record is never written over (see
/// DravikBase::OutputTarget). Decided before anything is written.
using EOutputRefused = DravikBase::EFileRefused;
using DravikBase::OutputTarget;

/// How the rows are kept until Commit.
enum class TTempFile {
  /// A file without a name (O_TMPFILE): nothing is left behind by a crash or
  /// a kill. Falls back to Named where the file system lacks it.
  Unnamed,
  /// "<target>.XXXXXX.part" beside the target.
  Named,
};

/// Removes the named temporary file of the writer at work, if it has one,
/// and does nothing else: for a signal handler that ends the process at
/// once. Async-signal-safe (a path kept in a static buffer, and unlink). A
/// file without a name needs nothing; it goes with the process.
void RemoveTemporaryFileNow() noexcept;

class TRecordWriter {
 public:
  /// Decides where the record goes and opens its temporary file with the
  /// permissions a new file gets. The target is fileName itself, or, for a
  /// symbolic link, the file the link leads to (the link stays a link).
  /// Throws EOutputRefused when the target is not a regular file or a name
  /// still free, and EWriteError when it exists and replace is false (so a
  /// long run is not wasted), or when its folder takes no new file.
  TRecordWriter(std::string fileName, bool replace, TTempFile temp = TTempFile::Unnamed);
  /// Removes the temporary file unless Commit succeeded.
  ~TRecordWriter();
  TRecordWriter(const TRecordWriter&) = delete;
  TRecordWriter& operator=(const TRecordWriter&) = delete;

  /// Appends one row of fifteen 10-byte values. Rows are buffered; a failed
  /// write (a full disk, a file size limit) throws EWriteError.
  void Append(const TRecordRow& row);
  /// Writes what is buffered, flushes it to the disk and gives the file the
  /// target's name. Without replace, whatever has appeared under that name
  /// meanwhile is left alone and EWriteError is thrown; with it, only a
  /// regular file is replaced.
  void Commit();
  /// Removes the temporary file now; nothing is left under either name.
  void Discard();

  const std::string& FileName() const { return fileName_; }
  /// The file the rows are given to: FileName(), or where its link leads.
  const std::string& TargetName() const { return target_; }
  /// The named temporary file; empty while the rows go to a file without a
  /// name.
  const std::string& TempName() const { return tempName_; }
  std::int64_t Rows() const { return rows_; }

 private:
  void OpenNamed();
  void Flush();
  void CommitUnnamed();
  void CommitNamed();
  void CheckTargetStillRegular();
  /// The name shown in a message about the rows being written.
  const std::string& ShownName() const { return tempName_.empty() ? fileName_ : tempName_; }
  [[noreturn]] void Fail(const std::string& what, const std::string& name, int error);

  std::string fileName_;
  std::string target_;
  std::string tempName_;
  bool replace_;
  int fd_ = -1;
  bool done_ = false;
  std::int64_t rows_ = 0;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace DravikRecord
