// dravik_lid_gas: a dilute gas of about 100 molecules under the movable lid,
// held at a reduced temperature T* (in units of the well depth U0 / 4) and
// then left alone: prints P <A> / (N k T), which is 1 for an ideal gas and
// moves by the second virial coefficient, 1 + B2 N / <A> (for the 6-12 law
// in two dimensions B2 = -1.074 sigma^2 at T* = 1 and +0.351 at T* = 2),
// with the standard error of 20 block means, and the largest departure of
// the conserved sum (the molecules' energy, the lid's kinetic energy and
// pressure x area) from its start. With --no-lid the same gas fills a
// fixed square vessel of the lid run's mean area, for the drift without
// the lid at the same step.
//   dravik_lid_gas [--t T*] [--density N/r0^2] [--lid-mass M/m] [--cycles C]
//                  [--seed S] [--no-lid]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/DravikCore.h"
#include "reference/ModelCycle.h"
#include "reference/WindowDefaults.h"

using namespace DravikCore;

namespace {

long double KineticTemperature() {
  long double ek = 0;
  for (std::int32_t k = 1; k <= ConstN; ++k)
    ek += (Atoms[k].VX * Atoms[k].VX + Atoms[k].VY * Atoms[k].VY) * ConstM / 2;
  return 4 * ek / (ConstN * ConstU0);
}

void Cycles(long cycles) {
  for (long i = 0; i < cycles; ++i) DravikReference::ModelCycle(&StepVerlet, &CountEnergies);
}

}  // namespace

int main(int argc, char** argv) {
  long double tStar = 2, density = 0.02L, lidMass = 10;
  long cycles = 400000;
  unsigned long long seed = 3;
  bool lid = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(arg, "--no-lid") == 0) {
      lid = false;
    } else if (value != nullptr && std::strcmp(arg, "--t") == 0) {
      tStar = std::strtold(value, nullptr), ++i;
    } else if (value != nullptr && std::strcmp(arg, "--density") == 0) {
      density = std::strtold(value, nullptr), ++i;
    } else if (value != nullptr && std::strcmp(arg, "--lid-mass") == 0) {
      lidMass = std::strtold(value, nullptr), ++i;
    } else if (value != nullptr && std::strcmp(arg, "--cycles") == 0) {
      cycles = std::strtol(value, nullptr, 10), ++i;
    } else if (value != nullptr && std::strcmp(arg, "--seed") == 0) {
      seed = std::strtoull(value, nullptr, 10), ++i;
    } else {
      std::fprintf(stderr,
                   "usage: dravik_lid_gas [--t T*] [--density N/r0^2] [--lid-mass M/m] "
                   "[--cycles C] [--seed S] [--no-lid]\n");
      return 2;
    }
  }
  if (!(tStar > 0) || !(density > 0) || !(lidMass > 0) || cycles < 20) {
    std::fprintf(stderr,
                 "dravik_lid_gas: T*, density and lid mass must be positive, cycles >= 20\n");
    return 2;
  }
  ResetModel();
  DravikTest::SetWindowDefaults();
  const std::int32_t n = 100;
  // With the lid the vessel is 100 r0 wide and the gas takes about half of
  // it; without, the vessel's square is the area the lid would give.
  ConstL = lid ? 100 * ConstR0 : std::sqrt(n / density) * ConstR0;
  ConstQ = ConstL / SquareCount;  // the same surface grid
  ConstN = n;
  StartFormKind = 0;        // a rectangle of 2 x 7 x 7 = 98
  StartDeltaTime = 5e-14L;  // hot molecules: a short step
  SeedRandom(seed);
  InitAtoms();
  SetPairThreads(1);
  CurrentCycles = 1;
  const std::int32_t count = ConstN;
  const long double kT = tStar * ConstU0 / 4;
  const long double pressure = count * kT / (count / density * ConstR0 * ConstR0);
  // The gas's room: under the lid at rest where the set pressure holds the
  // gas (a lid started away from it would swing for long, and the swing's
  // mean area is not the gas's), or the whole square.
  const long double room = lid ? count * kT / (pressure * ConstL) : ConstL;
  if (lid) {
    StartLid = 1;
    ConstLidMass = lidMass * ConstM;
    ConstLidPressure = pressure;
    LidY = room;
    LidVY = 0;
  }
  // A lattice of 10 x 10 places spread over the room, at rest; held at T*
  // by rescaling the velocities every 10 cycles for 10 000 cycles.
  for (std::int32_t k = 1; k <= count; ++k) {
    Atoms[k].X = ConstL * (1 + (k - 1) % 10) / 11;
    Atoms[k].Y = room * (1 + (k - 1) / 10) / 11;
  }
  CurrentDeltaTime = 0;
  Cycles(1);
  for (int i = 0; i < 1000; ++i) {
    const long double factor = std::sqrt(tStar / KineticTemperature());
    for (std::int32_t k = 1; k <= count; ++k) Atoms[k].VX *= factor, Atoms[k].VY *= factor;
    Cycles(10);
  }
  const int blocks = 20;
  const long per = cycles / blocks;
  const long double e0 = CurrentFullEk + CurrentFullEp + CurrentLidE;
  long double areaSum = 0, ekSum = 0, drift = 0;
  std::vector<double> ratios;
  for (int b = 0; b < blocks; ++b) {
    long double area = 0, ek = 0;
    for (long i = 0; i < per; ++i) {
      Cycles(1);
      area += (lid ? LidY : ConstL) * ConstL;
      ek += CurrentFullEk;
      drift = std::max(drift, std::fabs(CurrentFullEk + CurrentFullEp + CurrentLidE - e0));
    }
    // Two degrees of freedom: the mean kinetic energy of a molecule is k T.
    ratios.push_back(static_cast<double>(pressure * area / ek));
    areaSum += area;
    ekSum += ek;
  }
  double mean = 0, spread = 0;
  for (double r : ratios) mean += r;
  mean /= blocks;
  for (double r : ratios) spread += (r - mean) * (r - mean);
  const double error = std::sqrt(spread / (blocks - 1) / blocks);
  std::printf(
      "lid=%s n=%d T*=%.2Lf (held; mean %.3Lf) density=%.3Lf/r0^2 lid_mass=%.0Lfm cycles=%ld "
      "seed=%llu P<A>/NkT=%.4Lf +- %.4f max|E-E0|=%.4Lf N U0 error=%d\n",
      lid ? "yes" : "no", count, tStar, 4 * ekSum / (blocks * per) / (count * ConstU0), density,
      lidMass, blocks * per, seed, pressure * areaSum / ekSum, error, drift / (count * ConstU0),
      static_cast<int>(CurrentError));
  return CurrentError != 0;
}
