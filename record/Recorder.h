// A whole recording: a run of the demonstration through a headless window,
// one row every K cycles, and the file under its final name only at the end.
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

/// The output name was refused before the run: it denotes no regular file
/// nor a free name (a folder, a device, a FIFO, a link leading nowhere). A
/// fault of the command line.
class ERecordRefused : public ERecordError {
 public:
  using ERecordError::ERecordError;
};

/// The recording was interrupted (Interrupted() returned true).
class ERecordInterrupted : public ERecordError {
 public:
  using ERecordError::ERecordError;
};

/// What the caller may watch or steer, all optional.
struct TRecordHooks {
  /// After every cycle, with the cycles done so far.
  std::function<void(std::int32_t cyclesDone)> Progress;
  /// Asked once per cycle; true stops the run and discards the file.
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
  std::int32_t Cycles = 0;
  std::uint64_t Seed = 0;
};

/// A seed from a clock, for a recording without --seed.
std::uint64_t ClockSeed();

/// Runs the recording of options (which ParseOptions accepted) with the
/// decimal separator of its texts. Throws ERecordRefused before the first
/// cycle when the output name is refused, and ERecordError when the output
/// file cannot be written, the run fails (a floating-point error, too little
/// memory), a molecule leaves the vessel under StopOnEscape, the run or its
/// Start warns under StopOnWarning, or it is interrupted. Otherwise a warning
/// is only shown, and the run goes on (after an escape, with that molecule
/// outside).
TRecordSummary RecordRun(const TRecordOptions& options, char separator,
                         const TRecordHooks& hooks = {});

}  // namespace DravikRecord
