/*
 * Formats the progress line and redraws it in place on a stream. Update drops calls that come too
 * soon, passes the count and the time since construction to ProgressText, and overwrites the old
 * line after a carriage return; Finish blanks it out. Both depend on lastWidth_, the characters
 * last drawn, which is zero while there is nothing to erase.
 */
#include "record/Progress.h"

#include <algorithm>
#include <cmath>

namespace DravikRecord {

namespace {

/// Characters of a UTF-8 text, the width it takes on a terminal here.
std::size_t Utf8Length(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string Duration(double seconds) {
  // Rounding comes before the split, so 59.6 s carries over to 1:00 instead of showing 0:60.
  const auto total = static_cast<long long>(std::llround(seconds));
  const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
  char text[32];
  if (h > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", h, m, s);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", m, s);
  }
  return text;
}

}  // namespace

std::string ProgressText(std::int64_t done, std::int64_t total, double seconds) {
  constexpr int Cells = 24;
  const double fraction = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0;
  // Truncated, so the last cell fills only when done reaches total: 99 of 100 gives 23.76, hence
  // 23 cells.
  const int filled = static_cast<int>(fraction * Cells);
  std::string text = "[";
  text.append(static_cast<std::size_t>(filled), '#')
      .append(static_cast<std::size_t>(Cells - filled), '.');
  text += "] ";
  text += std::to_string(done) + "/" + std::to_string(total) + " циклов, ";
  if (done > 0 && seconds > 0) {
    const double rate = double(done) / seconds;
    char figure[32];
    std::snprintf(figure, sizeof figure, rate < 100 ? "%.1f" : "%.0f", rate);
    // With 250 of 1000 cycles done in 50 s the rate is 5, and 750 / 5 = 150 s shows as 2:30.
    text += std::string(figure) + " цикл/с, осталось " + Duration(double(total - done) / rate);
  } else {
    text += "— цикл/с, осталось —";
  }
  return text;
}

TProgressBar::TProgressBar(std::FILE* out, std::int64_t total, bool enabled)
    : out_(out), total_(total), enabled_(enabled), start_(TClock::now()), lastDrawn_(start_) {}

void TProgressBar::Update(std::int64_t done) {
  if (!enabled_) return;
  const TClock::time_point now = TClock::now();
  // Reaching total passes the time limit, so the final count is drawn even right after another
  // drawing.
  if (now - lastDrawn_ < std::chrono::milliseconds(200) && done < total_) return;
  lastDrawn_ = now;
  const std::string text =
      ProgressText(done, total_, std::chrono::duration<double>(now - start_).count());
  // Blanks over the rest of a longer previous line.
  const std::size_t width = Utf8Length(text);
  std::fprintf(out_, "\r%s%s", text.c_str(),
               std::string(lastWidth_ > width ? lastWidth_ - width : 0, ' ').c_str());
  std::fflush(out_);
  lastWidth_ = width;
}

void TProgressBar::Finish() {
  if (!enabled_ || lastWidth_ == 0) return;
  std::fprintf(out_, "\r%s\r", std::string(lastWidth_, ' ').c_str());
  std::fflush(out_);
  lastWidth_ = 0;
}

}  // namespace DravikRecord
