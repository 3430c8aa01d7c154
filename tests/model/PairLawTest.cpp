/*
 * Checks the pair potential and force against values worked out by hand, together with the integer
 * power and the seeded random draws. The law is read through the globals ConstR0 and ConstU0,
 * which the fixture sets before each test, and results are mostly scaled by them so that
 * tolerances are relative. Where the order of multiplications matters, results are compared bit by
 * bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/model/ModelTestSupport.h"

using DravikBase::EFloatError;
using DravikBase::FloatChecked;

using namespace DravikCore;
using DravikTest::SameBits;

namespace {

class PairLaw : public DravikTest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ConstR0 = 4e-8L;
    ConstU0 = 2.7613e-14L;
  }
  // These repeat the values given to ConstR0 and ConstU0 in SetUp; change both places together.
  const long double r0 = 4e-8L;
  const long double u0 = 2.7613e-14L;
  const long double rMin = std::pow(2.0L, 1.0L / 6) * 4e-8L;
};

TEST_F(PairLaw, RaiseToPowerByRepeatedSquaring) {
  EXPECT_EQ(RaiseToPower(7.5L, 0), 1.0L);
  EXPECT_EQ(RaiseToPower(0.0L, 0), 1.0L);
  EXPECT_EQ(RaiseToPower(2.0L, -2), 0.25L);
  EXPECT_EQ(RaiseToPower(3.0L, 5), 243.0L);
  EXPECT_EQ(RaiseToPower(-2.0L, 3), -8.0L);
  // x^13: the squares x^2, x^4, x^8, and the result x * x^4 * x^8 in that order.
  const long double x = 1.0000001234567L;
  const long double x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
  // 13 is 1 + 4 + 8. Another grouping of the same factors may round differently, which is why the
  // bits are compared.
  EXPECT_TRUE(SameBits(RaiseToPower(x, 13), (x * x4) * x8));
  EXPECT_TRUE(SameBits(RaiseToPower(x, 7), (x * x2) * x4));
  EXPECT_TRUE(SameBits(RaiseToPower(x, 12), x4 * x8));
  // A negative power is one division at the end, not repeated multiplication by a rounded 1/x.
  EXPECT_TRUE(SameBits(RaiseToPower(x, -6), 1.0L / (x2 * x4)));
  EXPECT_EQ(RaiseToPower(1.0L, -2147483647 - 1), 1.0L);  // |n| of the least int32
}

TEST_F(PairLaw, PotentialAndForceAtTheirLandmarks) {
  EXPECT_EQ(PairPotential(r0), 0.0L);
  // At rMin (r0/r)^6 is 1/2, so the potential is 1/4 - 1/2 = -1/4 of u0.
  EXPECT_NEAR(static_cast<double>(PairPotential(rMin) / u0), -0.25, 1e-15);
  EXPECT_NEAR(static_cast<double>(PairForce(rMin) * r0 / u0), 0.0, 1e-14);
  // At r0 the two terms of the force contribute 12 and -6, leaving 6 u0 / r0.
  EXPECT_NEAR(static_cast<double>(PairForce(r0) / (6 * u0 / r0)), 1.0, 1e-15);
  // At the lattice spacing of the defaults the pair attracts weakly.
  EXPECT_LT(PairForce(1.125L * r0), 0);
  EXPECT_NEAR(static_cast<double>(PairPotential(1.125L * r0) / u0), -0.25, 0.01);
  // Repulsive inside the minimum, attractive outside, vanishing far away.
  EXPECT_GT(PairForce(0.9L * r0), 0);
  EXPECT_LT(PairForce(2 * r0), 0);
  EXPECT_LT(std::fabs(PairPotential(100 * r0) / u0), 1e-11L);
}

TEST_F(PairLaw, ForceIsMinusTheDerivativeOfThePotential) {
  // The distances lie on both sides of the minimum but not on it, where the slope vanishes and the
  // ratio would mean nothing.
  for (long double r : {0.95L * r0, 1.1L * r0, 1.5L * r0, 3 * r0}) {
    const long double h = r * 1e-7L;
    const long double slope = (PairPotential(r + h) - PairPotential(r - h)) / (2 * h);
    EXPECT_NEAR(static_cast<double>(PairForce(r) / -slope), 1.0, 1e-9)
        << static_cast<double>(r / r0);
  }
}

TEST_F(PairLaw, CoincidentMoleculesAreAnError) {
  // Division by zero alone raises no C++ exception; FloatChecked is what turns the floating-point
  // error into EFloatError.
  EXPECT_THROW(FloatChecked([] { return PairForce(0); }), EFloatError);
  EXPECT_THROW(FloatChecked([] { return PairPotential(0); }), EFloatError);
}

TEST_F(PairLaw, RandomBetweenDrawsFromTheHalfOpenRange) {
  SeedRandom(1);
  std::map<std::int32_t, int> seen;
  for (int i = 0; i < 5000; ++i) ++seen[RandomBetween(3, -2)];
  ASSERT_EQ(seen.size(), 5u);  // -2 .. 2, the same as RandomBetween(-2, 3)
  EXPECT_EQ(seen.begin()->first, -2);
  EXPECT_EQ(seen.rbegin()->first, 2);
  // Five equally likely values in 5000 draws give about 1000 each, with a spread near 28, so 800
  // leaves a wide margin.
  for (const auto& [value, count] : seen) EXPECT_GT(count, 800) << value;

  // Equal ends leave the half-open range empty; the common value is returned.
  EXPECT_EQ(RandomBetween(4, 4), 4);
  for (int i = 0; i < 100; ++i) {
    const std::int32_t bit = RandomBetween(0, 2);
    EXPECT_TRUE(bit == 0 || bit == 1);
  }
  // The widest span needs 33 bits; it must not wrap.
  const std::int32_t lo = -2147483647 - 1, hi = 2147483647;
  for (int i = 0; i < 100; ++i) {
    const std::int32_t v = RandomBetween(hi, lo);
    EXPECT_TRUE(v >= lo && v < hi);
  }
}

TEST_F(PairLaw, SeedingRepeatsTheSequence) {
  SeedRandom(99);
  std::vector<std::int32_t> first;
  for (int i = 0; i < 20; ++i) first.push_back(RandomBetween(-1000, 1001));
  // Seeding again must restart the sequence however many draws came before.
  SeedRandom(99);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomBetween(-1000, 1001), first[i]);
}

}  // namespace
