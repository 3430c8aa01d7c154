// What else follows a demonstration run besides the window's indicators: a
// recording, the live views. The run controller tells its observers where a
// run stands, on the window's thread, between the model's passes.
#pragma once

namespace DravikRun {

/// An observer of the runs of one run controller. Each run that is set up
/// gets RunSetUp, then CycleDone once per complete cycle, then RunEnded
/// exactly once: at Stop, at an error that ends the run, at a declined
/// start, or before the program ends because the window was closed.
class IRunObserver {
 public:
  virtual ~IRunObserver() = default;
  /// The molecules are placed and the counters reset; no cycle has run.
  virtual void RunSetUp() {}
  /// A cycle is complete: its frame and indicators are shown and nothing of
  /// the next cycle has happened. The model's globals hold its state.
  virtual void CycleDone() {}
  /// The run has ended; no further cycle of it will come. An observer may
  /// throw here (a file it could not finish); the run has ended all the same.
  virtual void RunEnded() {}
};

}  // namespace DravikRun
