/*
 * Compares the exact line ProgressText returns with a table of cycles done, cycles in total and
 * seconds elapsed.
 */
#include <gtest/gtest.h>

#include "record/Progress.h"

namespace {

TEST(Progress, LineShowsDoneRateAndTimeLeft) {
  const struct {
    std::int64_t done, total;
    double seconds;
    const char* text;
  } cases[] = {
      {0, 20000, 0, "[........................] 0/20000 циклов, — цикл/с, осталось —"},
      {5000, 20000, 100,
       "[######..................] 5000/20000 циклов, 50.0 цикл/с, осталось 5:00"},
      {100, 20000, 0.25, "[........................] 100/20000 циклов, 400 цикл/с, осталось 0:50"},
      {1, 10000, 1, "[........................] 1/10000 циклов, 1.0 цикл/с, осталось 2:46:39"},
      {20000, 20000, 40,
       "[########################] 20000/20000 циклов, 500 цикл/с, осталось 0:00"},
  };
  // In the second case 5000 cycles in 100 s make 50 a second, so the 15000 left need 300 s, or
  // 5:00.
  for (const auto& c : cases)
    EXPECT_EQ(DravikRecord::ProgressText(c.done, c.total, c.seconds), c.text);
}

}  // namespace
