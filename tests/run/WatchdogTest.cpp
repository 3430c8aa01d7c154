// The watchdog's rules on a model state: the threshold, the escapes, and how
// often a warning of each kind comes.
#include <gtest/gtest.h>

#include <limits>

#include "model/DravikCore.h"
#include "run/Watchdog.h"

namespace {

using namespace DravikCore;
using DravikRun::TWatchdog;
using DravikRun::TWatchEvent;

class WatchdogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModel();
    ConstR0 = 4e-8L;
  }
  void TearDown() override { ResetModel(); }

  /// A cycle whose largest step displacement is `shift` (in r0) and after
  /// whose walls `outside` molecules are outside.
  TWatchEvent Cycle(std::int32_t cycle, long double shift, std::int32_t outside = 0) {
    const long double d = shift * ConstR0;
    CurrentMaxShiftSquare = d * d;
    CurrentOutside = outside;
    return watch.Check(cycle);
  }

  TWatchdog watch;
};

TEST_F(WatchdogTest, ARunawayIsALargestDisplacementAboveTheShareOfR0) {
  const struct {
    const char* name;
    long double limit;  // share of r0; 0 off
    long double shift;  // largest displacement of the step, in r0
    TWatchEvent expected;
  } cases[] = {
      {"a sound step", 0.2L, 0.095L, TWatchEvent::None},
      {"at the limit", 0.2L, 0.2L, TWatchEvent::None},
      {"just beyond", 0.2L, 0.2001L, TWatchEvent::Runaway},
      {"far beyond", 0.2L, 50, TWatchEvent::Runaway},
      {"a stricter limit", 0.05L, 0.06L, TWatchEvent::Runaway},
      {"rule off", 0, 50, TWatchEvent::None},
      {"negative limit: off", -1, 50, TWatchEvent::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    watch.SetShiftLimit(c.limit);
    watch.Start();
    EXPECT_EQ(Cycle(5, c.shift), c.expected);
  }
  EXPECT_EQ(TWatchdog().ShiftLimit(), 0.2L) << "on by default";
}

TEST_F(WatchdogTest, TheThresholdIsTakenFromR0AtStart) {
  const long double d = 0.3L * 4e-8L;  // 0.3 r0 at r0 = 4e-8
  watch.Start();
  ConstR0 = 1e-6L;  // changed during the run: not looked at
  CurrentMaxShiftSquare = d * d;
  EXPECT_EQ(watch.Check(2), TWatchEvent::Runaway);
  watch.Start();  // the next run's r0: the same move is 0.012 r0
  EXPECT_EQ(watch.Check(3), TWatchEvent::None);
}

TEST_F(WatchdogTest, EachKindWarnsAgainOnlyAThousandCyclesLater) {
  watch.Start();
  struct Step {
    std::int32_t cycle;
    long double shift;
    std::int32_t outside;
    TWatchEvent expected;
  };
  const Step steps[] = {
      {1, 0, 0, TWatchEvent::None},
      {100, 0.5L, 0, TWatchEvent::Runaway},   // the first runaway
      {101, 0.5L, 0, TWatchEvent::None},      // still going: not again
      {380, 0.1L, 1, TWatchEvent::Escape},    // the first escape always warns
      {381, 0.1L, 1, TWatchEvent::None},      // the same molecule still outside
      {500, 0.1L, 3, TWatchEvent::None},      // more leave, too soon after the first
      {1099, 0.5L, 3, TWatchEvent::None},     // 999 cycles after the runaway's warning
      {1100, 0.5L, 3, TWatchEvent::Runaway},  // 1000 after it
      {1380, 0.1L, 4, TWatchEvent::Escape},   // a further escape, 1000 after the last
      {5000, 0.1L, 4, TWatchEvent::None},     // nothing new: no warning, however late
      {6000, 0.5L, 9, TWatchEvent::Escape},   // both at once: the escape's warning...
      {6001, 0.5L, 9, TWatchEvent::None},     // ...stood for the runaway's too
      {7001, 0.5L, 9, TWatchEvent::Runaway},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.cycle);
    EXPECT_EQ(Cycle(s.cycle, s.shift, s.outside), s.expected);
  }

  // A new run starts with nothing warned.
  watch.Start();
  EXPECT_EQ(Cycle(2, 0.5L, 0), TWatchEvent::Runaway);
  EXPECT_EQ(Cycle(3, 0.5L, 1), TWatchEvent::Escape);
}

TEST_F(WatchdogTest, AMoleculeBackInsideAndOutAgainIsAFurtherEscape) {
  watch.Start();
  EXPECT_EQ(Cycle(10, 0, 2), TWatchEvent::Escape);
  EXPECT_EQ(Cycle(11, 0, 1), TWatchEvent::None);
  EXPECT_EQ(Cycle(1010, 0, 2), TWatchEvent::Escape);
}

TEST_F(WatchdogTest, AnOverflowingThresholdTurnsTheRuleOff) {
  ConstR0 = 1e4000L;
  watch.Start();
  CurrentMaxShiftSquare = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(watch.Check(2), TWatchEvent::None);
}

}  // namespace
