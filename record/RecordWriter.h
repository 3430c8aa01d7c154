// Writing a run-record file so that it appears under its name only whole:
// the rows go to a temporary file in the same folder, which is renamed to
// the final name once the last row is on disk.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "record/RecordRow.h"

namespace DravikRecord {

/// A failed file step; what() names the file and gives the system's reason.
class EWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TRecordWriter {
 public:
  /// Creates the temporary file "<name>.XXXXXX.part" beside fileName, with
  /// the permissions a new file gets. Throws EWriteError when fileName is a
  /// folder, or when it exists and replace is false (so a long run is not
  /// wasted), or when the folder takes no new file.
  TRecordWriter(std::string fileName, bool replace);
  /// Removes the temporary file unless Commit succeeded.
  ~TRecordWriter();
  TRecordWriter(const TRecordWriter&) = delete;
  TRecordWriter& operator=(const TRecordWriter&) = delete;

  /// Appends one row of fifteen 10-byte values. Rows are buffered; a failed
  /// write (a full disk, a file size limit) throws EWriteError.
  void Append(const TRecordRow& row);
  /// Writes what is buffered, flushes it to the disk, closes the file and
  /// gives it the final name. Without replace, a file that has appeared
  /// under that name meanwhile is left alone and EWriteError is thrown.
  void Commit();
  /// Removes the temporary file now; nothing is left under either name.
  void Discard();

  const std::string& FileName() const { return fileName_; }
  const std::string& TempName() const { return tempName_; }
  std::int64_t Rows() const { return rows_; }

 private:
  void Flush();
  [[noreturn]] void Fail(const std::string& what, const std::string& name, int error);

  std::string fileName_;
  std::string tempName_;
  bool replace_;
  int fd_ = -1;
  bool done_ = false;
  std::int64_t rows_ = 0;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace DravikRecord
