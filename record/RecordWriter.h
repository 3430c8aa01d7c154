// Writing a run-record file so that it appears under its name only whole,
// through the programs' one atomic writer (DravikBase::TAtomicFile): the rows
// go to a file without a name in the target's folder, which gets the final
// name once the last row is on disk.
#pragma once

#include <cstdint>
#include <string>

#include "base/AtomicFile.h"
#include "record/RecordRow.h"

namespace DravikRecord {

/// A failed file step; what() names the file and gives the system's reason.
using EWriteError = DravikBase::EFileError;
/// The output name denotes something a record is never written over (see
/// DravikBase::OutputTarget). Decided before anything is written.
using EOutputRefused = DravikBase::EFileRefused;
using DravikBase::OutputTarget;
using DravikBase::TCommitted;
using DravikBase::TTempFile;

class TRecordWriter {
 public:
  /// Decides where the record goes and creates its file, which has no name
  /// yet. The target is fileName itself, or, for a symbolic link, the file
  /// the link leads to (the link stays a link). Throws EOutputRefused when
  /// the target is not a regular file or a name still free, or the name is
  /// too long for its folder, and EWriteError when it exists and replace is
  /// false (so a long run is not wasted), or when its folder takes no new
  /// file.
  TRecordWriter(std::string fileName, bool replace, TTempFile temp = TTempFile::Unnamed);

  /// Appends one row of fifteen 10-byte values. Rows are buffered; a failed
  /// write (a full disk, a file size limit) throws EWriteError, and the file
  /// then keeps the rows before the block that failed, whole: Rows() says
  /// how many, and Commit still names it.
  void Append(const TRecordRow& row);
  /// Flushes the rows to the disk and gives the file its name, or, where
  /// what took the name meanwhile may not be replaced, a free name beside it
  /// (DravikBase::TAtomicFile::Commit).
  TCommitted Commit() { return file_.Commit(); }
  /// Removes the file now; nothing is left under either name.
  void Discard() { file_.Discard(); }

  const std::string& FileName() const { return file_.Name(); }
  /// The file the rows are given to: FileName(), or where its link leads.
  const std::string& TargetName() const { return file_.TargetName(); }
  /// The named temporary file; empty while the rows go to a file without a
  /// name.
  const std::string& TempName() const { return file_.TempName(); }
  /// The rows kept.
  std::int64_t Rows() const { return file_.Units(); }
  /// The write that failed and cut the file short; empty while none has.
  const std::string& Failure() const { return file_.Failure(); }

 private:
  DravikBase::TAtomicFile file_;
};

}  // namespace DravikRecord
