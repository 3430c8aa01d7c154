// A run-record file written while a run goes: a run observer that appends the
// row of every K-th cycle and gives the file its name when the run ends. The
// window records through it; the file is the command-line recorder's, row
// for row.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "record/RecordWriter.h"
#include "run/RunObserver.h"

namespace DravikRecord {

/// What a recording of the next runs writes, and where.
struct TRecordingSettings {
  std::string Output;      ///< the run-record file; empty: no recording
  std::int32_t Every = 1;  ///< one row at every multiple of Every, from 1
  bool Replace = true;     ///< an existing regular file may be replaced
};

/// How a recording ended: the file's name and its rows.
struct TRecordingResult {
  std::string Output;  ///< the name the file has
  std::int64_t Rows = 0;
  /// False when the name asked for was taken during the run by what may not
  /// be replaced: Output is then a free name beside it.
  bool AsAsked = true;
  std::string Asked;  ///< the name asked for
};

/// Records each run of a run controller it observes while its settings name
/// a file. At the set-up the target is checked (OutputTarget: only a
/// regular file or a free name) and its file opened; rows go to a file
/// without a name, so a crash or a kill leaves nothing. At the run's end,
/// by Stop, by an error or by the window's closing, the rows so far are
/// flushed and the file takes its name; a run ended before any row leaves
/// nothing. A failed write (a full disk) throws from the cycle in which it
/// happened, which ends the run; the rows written whole before it are kept
/// and named at the run's end as at Stop.
class TRunRecording : public DravikRun::IRunObserver {
 public:
  /// The settings of the next run's recording; taken over at its set-up.
  void SetSettings(TRecordingSettings settings) { settings_ = std::move(settings); }
  const TRecordingSettings& Settings() const { return settings_; }

  /// Told after a recording has been given its name.
  std::function<void(const TRecordingResult&)> OnRecorded;

  /// True while a run is being recorded.
  bool Recording() const { return writer_ != nullptr; }

  void RunSetUp() override;
  void CycleDone() override;
  void RunEnded() override;

 private:
  TRecordingSettings settings_;
  std::int32_t every_ = 1;
  std::unique_ptr<TRecordWriter> writer_;
};

}  // namespace DravikRecord
