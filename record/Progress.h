// The progress line of a long recording on standard error: cycles done,
// cycles per second and the time left, redrawn in place a few times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace DravikRecord {

/// The text of the line, without the carriage return: a bar of 24 cells,
/// "done/total циклов", the rate and the time left (h:mm:ss or m:ss); rate
/// and time left are "—" until a rate is known.
std::string ProgressText(std::int64_t done, std::int64_t total, double seconds);

class TProgressBar {
 public:
  /// Draws nothing when enabled is false (standard error is no terminal).
  TProgressBar(std::FILE* out, std::int64_t total, bool enabled);
  /// Redraws when a fifth of a second has passed since the last drawing.
  void Update(std::int64_t done);
  /// Clears the line, leaving the cursor at its start.
  void Finish();

 private:
  using TClock = std::chrono::steady_clock;
  std::FILE* out_;
  std::int64_t total_;
  bool enabled_;
  TClock::time_point start_;
  TClock::time_point lastDrawn_;
  std::size_t lastWidth_ = 0;
};

}  // namespace DravikRecord
