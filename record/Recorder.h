// A whole recording: a run of the demonstration through a headless window,
// one row every K cycles, and the file under its final name only at the end:
// when the run is done, or when it is interrupted, with the rows so far.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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

/// What became of one output file of a recording.
struct TOutputFate {
  std::string Option;  ///< the option that named it: "--output", "--csv", "--table"
  std::string Asked;   ///< the name asked for
  std::string Name;    ///< the name it has now; empty when it was not written
  std::int64_t Rows = 0;
  /// Why it is not all that was asked (not written, under another name, cut
  /// short by a failed write); empty when it is.
  std::string Problem;
};

struct TRecordSummary {
  std::int64_t Rows = 0;
  std::int32_t Cycles = 0;  ///< cycles run; the rows hold the first Rows * Every
  std::uint64_t Seed = 0;
  /// Ended early by Interrupted(); the file holds the rows so far.
  bool Interrupted = false;
  /// The floating-point error that ended the run after its first row (the
  /// rows before it are kept); empty when none did. A failed write, which
  /// ends the run too, is its output's TOutputFate::Problem.
  std::string Failure;
  /// The outputs, the record first, each as it ended up.
  std::vector<TOutputFate> Outputs;
  /// True when every output is on disk under its name, whole.
  bool AllWritten() const;
};

/// A seed from a clock, for a recording without --seed.
std::uint64_t ClockSeed();

/// Runs the recording of options (which ParseOptions accepted) with the
/// decimal separator of its texts. Every output (the record, its CSV, its
/// table) is judged and created before the first cycle, takes its rows as
/// they come, and is named at the end, the record first. Throws
/// ERecordRefused before the first cycle when an output name, or two that
/// denote one file, or the block is refused, and ERecordError when an output
/// cannot be created, the run fails before its first row (a floating-point
/// error, too little memory), a molecule leaves the vessel under
/// StopOnEscape, the run or its Start warns under StopOnWarning, or it is
/// interrupted before its first row. An interruption after that ends the
/// run at the end of its cycle and keeps the rows so far; so do a failed
/// write (a full disk: each file keeps its whole rows) and a floating-point
/// error (TRecordSummary::Failure). Otherwise a warning is only shown, and
/// the run goes on (after an escape, with that molecule outside).
TRecordSummary RecordRun(const TRecordOptions& options, char separator,
                         const TRecordHooks& hooks = {});

}  // namespace DravikRecord
