// A whole recording: a run of the demonstration through a headless window,
// one row every K cycles, and the file under its final name only at the end:
// when the run is done, or when it is interrupted, with the rows so far.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "record/HeadlessWindow.h"
#include "record/RecordOptions.h"
#include "record/RecordRow.h"

namespace DravikRecord {

/// A recording that did not produce its file; what() is the message for the
/// user. No file is left under the final name, nor a temporary one.
class ERecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Refused before the first cycle, for a fault of the command line: the
/// output name denotes no regular file nor a free name (a folder, a device,
/// a FIFO, a link leading nowhere), or the block of molecules cannot be
/// placed (BlockPlacementProblem).
class ERecordRefused : public ERecordError {
 public:
  using ERecordError::ERecordError;
};

/// The recording was interrupted (Interrupted() returned true) before it had
/// a row to keep.
class ERecordInterrupted : public ERecordError {
 public:
  using ERecordError::ERecordError;
};

/// What the caller may watch or steer, all optional.
struct TRecordHooks {
  /// After every cycle, with the cycles done so far.
  std::function<void(std::int32_t cyclesDone)> Progress;
  /// Asked once per cycle, after its row; true ends the run there and gives
  /// the file its name with the rows so far (TRecordSummary::Interrupted).
  std::function<bool()> Interrupted;
  /// After a row has been appended, with the window as the cycle left it
  /// (its indicator texts) and the row.
  std::function<void(const THeadlessWindow& window, const TRecordRow& row)> OnRow;
  /// With every warning of the run (a runaway or a molecule that has left
  /// the vessel, with the cycle; a first step far too long, at the Start);
  /// without this hook the warning goes to standard error.
  std::function<void(const std::string& message)> Warning;
};

struct TRecordSummary {
  std::int64_t Rows = 0;
  std::int32_t Cycles = 0;  ///< cycles run; the rows hold the first Rows * Every
  std::uint64_t Seed = 0;
  /// Ended early by Interrupted(); the file holds the rows so far.
  bool Interrupted = false;
};

/// A seed from a clock, for a recording without --seed.
std::uint64_t ClockSeed();

/// Runs the recording of options (which ParseOptions accepted) with the
/// decimal separator of its texts. Throws ERecordRefused before the first
/// cycle when the output name or the block is refused, and ERecordError when
/// the output file cannot be written, the run fails (a floating-point error,
/// too little memory), a molecule leaves the vessel under StopOnEscape, the
/// run or its Start warns under StopOnWarning, or it is interrupted before
/// its first row. An interruption after that ends the run at the end of its
/// cycle and keeps the rows so far. Otherwise a warning is only shown, and
/// the run goes on (after an escape, with that molecule outside).
TRecordSummary RecordRun(const TRecordOptions& options, char separator,
                         const TRecordHooks& hooks = {});

}  // namespace DravikRecord
