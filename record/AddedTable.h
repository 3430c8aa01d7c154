// The added quantities of a recording as a plain-text table beside its
// run-record: the energy error against the mean kinetic energy, the pressure
// from the walls' momentum, the phase count by clusters and the speed
// distribution's distance from Maxwell-Boltzmann, none of which fits the
// fifteen columns of a run-record row. One line of column names, then one
// line per recorded row, numbers with a decimal point, separated by tabs.
#pragma once

#include <memory>
#include <string>

#include "base/AtomicFile.h"
#include "record/RecordOptions.h"
#include "run/LiveSeries.h"

namespace DravikRecord {

/// The option that names the table's file.
TRecordOption TableOption(std::vector<std::string> help);

/// The table's columns: the cycle, then the added quantities, by key.
std::string AddedTableHeader();
/// The line of a recorded row: the cycle and the latest values of the series
/// (the measured ones as measured for this row); "nan" for no number.
std::string AddedTableLine(std::int32_t cycle, const DravikRun::TLiveSeries& live);

/// The table of one recording: it follows the run as an observer and takes
/// a measurement at every recorded row. Its lines go to the file as they come,
/// through the one atomic writer; the file appears under its name, whole, at
/// Commit.
class TAddedTable {
 public:
  /// Checks the name as the record's own (a regular file or a free name;
  /// replaced only with replace) and creates the file. Throws
  /// DravikBase::EFileError.
  TAddedTable(const std::string& fileName, bool replace);

  DravikRun::TLiveSeries& Series() { return live_; }
  /// A recorded row in the current cycle. A failed write throws
  /// DravikBase::EFileError; the lines before the block that failed are kept
  /// whole.
  void AddRow();
  /// The rows kept, the header's line not counted.
  std::int64_t Rows() const { return file_.Units() > 0 ? file_.Units() - 1 : 0; }
  /// The write that failed and cut the file short; empty while none has.
  const std::string& Failure() const { return file_.Failure(); }
  /// Gives the file its name (DravikBase::TAtomicFile::Commit).
  DravikBase::TCommitted Commit() { return file_.Commit(); }
  const std::string& FileName() const { return file_.Name(); }

 private:
  DravikRun::TLiveSeries live_;
  DravikBase::TAtomicFile file_;
};

}  // namespace DravikRecord
