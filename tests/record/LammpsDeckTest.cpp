// The LAMMPS deck against the model: LAMMPS (lmp, installed by ./test.sh)
// runs the exported deck, and its energies, forces and positions are
// compared with the program's own run of the same start.
//
// Tolerances. LAMMPS computes in doubles, the model in 80-bit reals, whose
// own rounding (2^-64) is negligible here; u = 2^-53 below.
// - The start: the deck holds the model's positions rounded to double, off
//   by at most u |x| in each coordinate. A pair distance is then off by at
//   most dr = u (|xk| + |xj| + |yk| + |yj|), moving a pair's force component
//   by at most (|F'(r)| + |F(r)| / r) dr and its energy by |F(r)| dr; one
//   pair's evaluation in double costs a few tens of u relative (bounded by
//   32 u); and a sum of n terms in any order is off by at most (n - 1) u
//   times the sum of their magnitudes. These bounds hold for any summation
//   order, so they serve one process and two alike.
// - After a few hundred steps no bound follows from the arithmetic: the
//   start's rounding and every step's grow with the chaos of the hot, dense
//   fluid, about e-fold every 0.4 tau here (250 molecules at 0.5 U0 each;
//   measured on one process: positions part by 2.6e-13 sigma after 50 steps,
//   2.1e-12 after 100, 8.5e-11 after 200 and 2.1e-9 after 300, a step being
//   0.014 tau). After 200 steps the deviations
//   were 8.5e-11 sigma in a position, 3.4e-10 sigma/tau in a velocity and
//   1.4e-13 of the potential energy in an energy; the bounds below leave a
//   factor of 30 to 100 over them, the chaos of another hundred steps, and
//   still catch a time step or a velocity unit wrong in its eighth digit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lammps/LammpsDeck.h"
#include "model/DravikCore.h"
#include "record/Recorder.h"
#include "tests/record/RecordTestSupport.h"
#include "tests/support/ModelTest.h"

namespace {

using namespace DravikLammps;
using namespace DravikRecord;
using DravikRecordTest::ReadBytes;
using DravikRecordTest::TTempDir;

constexpr long double kU = 1.1102230246251565404e-16L;  // 2^-53, double's unit roundoff

// LAMMPS's numbers are doubles written with 17 digits: read back as doubles
// they are exactly what LAMMPS had.
struct TThermoRow {
  long long Step = 0;
  double Pe = 0, Ke = 0, Etotal = 0;
};

struct TDumpAtom {
  double X = 0, Y = 0, VX = 0, VY = 0, FX = 0, FY = 0;
};

/// LAMMPS's output of one run: the thermo rows and the dumped frames by step,
/// the atoms of a frame in id order (index 0 unused).
struct TLammpsRun {
  std::vector<TThermoRow> Thermo;
  std::map<long long, std::vector<TDumpAtom>> Frames;
};

std::vector<TThermoRow> ReadThermo(const std::string& log) {
  std::istringstream in(ReadBytes(log));
  std::vector<TThermoRow> rows;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.find("Step Time PotEng KinEng TotEng") != std::string::npos) {
      inside = true;
    } else if (inside && line.rfind("Loop time", 0) == 0) {
      inside = false;
    } else if (inside) {
      std::istringstream fields(line);
      TThermoRow row;
      double time = 0;
      if (fields >> row.Step >> time >> row.Pe >> row.Ke >> row.Etotal) rows.push_back(row);
    }
  }
  return rows;
}

std::map<long long, std::vector<TDumpAtom>> ReadDump(const std::string& dump) {
  std::ifstream in(dump);
  std::map<long long, std::vector<TDumpAtom>> frames;
  std::string line;
  while (std::getline(in, line)) {
    if (line != "ITEM: TIMESTEP") continue;
    long long step = 0;
    std::size_t count = 0;
    in >> step;
    std::getline(in, line);  // rest of the step line
    std::getline(in, line);  // ITEM: NUMBER OF ATOMS
    in >> count;
    for (int i = 0; i < 6; ++i) std::getline(in, line);  // the count's end, bounds, header
    std::vector<TDumpAtom> atoms(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t id = 0;
      TDumpAtom atom;
      in >> id >> atom.X >> atom.Y >> atom.VX >> atom.VY >> atom.FX >> atom.FY;
      if (id >= 1 && id <= count) atoms[id] = atom;
    }
    frames[step] = std::move(atoms);
  }
  return frames;
}

/// Runs LAMMPS on the deck in folder (its own log and dump there), with
/// the launcher in front ("" or an mpirun line) and extra arguments.
TLammpsRun RunLammps(const std::string& folder, const std::string& launcher,
                     const std::string& extra = "") {
  std::remove((folder + "/dump.dravik").c_str());
  const std::string command = "cd '" + folder + "' && " + launcher + "lmp -in " + LammpsScriptName +
                              " -screen none -log log.lammps " + extra + " > lammps.out 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command << "\n"
                       << "(lmp and mpirun come with the packages ./test.sh installs)\n"
                       << ReadBytes(folder + "/lammps.out") << ReadBytes(folder + "/log.lammps");
  TLammpsRun run;
  run.Thermo = ReadThermo(folder + "/log.lammps");
  run.Frames = ReadDump(folder + "/dump.dravik");
  return run;
}

/// One process, and two through MPI; mpirun refuses root without the flag,
/// and two processes may share fewer cores.
const char* const kMpiLauncher = "mpirun --allow-run-as-root --oversubscribe -np 2 ";

TLammpsOptions DeckOptions(const std::string& folder, std::vector<std::string> args) {
  args.insert(args.begin(), {"-o", folder});
  return ParseLammpsOptions(args, '.');
}

// The model's values in LJ units, computed here from the definitions rather
// than taken from the deck writer: sigma = r0, epsilon = U0/4, mass M.
long double Sigma() { return DravikCore::ConstR0; }
long double Epsilon() { return DravikCore::ConstU0 / 4; }
long double Tau() { return Sigma() * std::sqrt(DravikCore::ConstM / Epsilon()); }

/// The pair law in LJ units: 4 (r^-12 - r^-6), its force and that force's
/// derivative.
long double Lj(long double r) {
  const long double s6 = 1 / (r * r * r * r * r * r);
  return 4 * (s6 * s6 - s6);
}
long double LjForce(long double r) {
  const long double s6 = 1 / (r * r * r * r * r * r);
  return 4 * (12 * s6 * s6 - 6 * s6) / r;
}
long double LjStiffness(long double r) {
  const long double s6 = 1 / (r * r * r * r * r * r);
  return 4 * (-156 * s6 * s6 + 42 * s6) / (r * r);
}

class LammpsDeckTest : public DravikTestSupport::TModelTest {
 protected:
  TTempDir dir;
};

// The window's values with a start energy of 0.5 U0: the start's potential
// energy and every molecule's force, from one process and from two, within
// the bounds of the deck's rounding and LAMMPS's double arithmetic.
TEST_F(LammpsDeckTest, StartEnergyAndForcesMatchTheModel) {
  const std::string folder = dir.File("start");
  const TLammpsDeckSummary deck = WriteLammpsDeck(
      DeckOptions(folder, {"--start-ek", "0.5", "--seed", "1", "--cycles", "1"}), '.');
  ASSERT_TRUE(deck.DataFile);
  using DravikCore::Atoms;
  const std::int32_t n = DravikCore::ConstN;
  ASSERT_EQ(n, 1000);

  // The bounds, from the model's positions in LJ units.
  std::vector<long double> x(n + 1), y(n + 1), boundX(n + 1), boundY(n + 1), sumX(n + 1),
      sumY(n + 1);
  for (std::int32_t k = 1; k <= n; ++k) {
    x[k] = Atoms[k].X / Sigma();
    y[k] = Atoms[k].Y / Sigma();
  }
  long double energyBound = 0, energyMagnitude = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    for (std::int32_t j = k + 1; j <= n; ++j) {
      const long double dx = x[k] - x[j], dy = y[k] - y[j];
      const long double r = std::sqrt(dx * dx + dy * dy);
      const long double dr =
          kU * (std::fabs(x[k]) + std::fabs(x[j]) + std::fabs(y[k]) + std::fabs(y[j]));
      const long double f = std::fabs(LjForce(r));
      const long double shift = (std::fabs(LjStiffness(r)) + f / r) * dr + 32 * kU * f;
      energyBound += f * dr + 32 * kU * std::fabs(Lj(r));
      energyMagnitude += std::fabs(Lj(r));
      for (std::int32_t i : {k, j}) {
        boundX[i] += shift;
        boundY[i] += shift;
        sumX[i] += f * std::fabs(dx) / r;
        sumY[i] += f * std::fabs(dy) / r;
      }
    }
  }
  const long double pairs = static_cast<long double>(n) * (n - 1) / 2;
  energyBound += (pairs - 1) * kU * energyMagnitude;
  const long double modelEnergy = DravikCore::CurrentFullEp / Epsilon();
  const long double forceUnit = Epsilon() / Sigma();

  for (const char* launcher : {"", kMpiLauncher}) {
    SCOPED_TRACE(*launcher ? "two processes" : "one process");
    const TLammpsRun run = RunLammps(folder, launcher);
    ASSERT_EQ(run.Thermo.size(), 1u);
    ASSERT_EQ(run.Frames.count(0), 1u);
    EXPECT_LE(std::fabs(run.Thermo[0].Pe - modelEnergy), energyBound);
    EXPECT_NEAR(run.Thermo[0].Ke, DravikCore::CurrentFullEk / Epsilon(), 1e-12L * n);
    const std::vector<TDumpAtom>& atoms = run.Frames.at(0);
    ASSERT_EQ(atoms.size(), static_cast<std::size_t>(n) + 1);
    long double worstForce = 0, worstRatio = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
      // The deck's positions are the model's rounded to double.
      ASSERT_EQ(atoms[k].X, static_cast<long double>(static_cast<double>(x[k]))) << k;
      ASSERT_EQ(atoms[k].Y, static_cast<long double>(static_cast<double>(y[k]))) << k;
      const long double ex = std::fabs(atoms[k].FX - Atoms[k].FX / forceUnit);
      const long double ey = std::fabs(atoms[k].FY - Atoms[k].FY / forceUnit);
      const long double bx = boundX[k] + (n - 2) * kU * sumX[k];
      const long double by = boundY[k] + (n - 2) * kU * sumY[k];
      EXPECT_LE(ex, bx) << "molecule " << k;
      EXPECT_LE(ey, by) << "molecule " << k;
      worstForce = std::max({worstForce, ex, ey});
      worstRatio = std::max({worstRatio, ex / bx, ey / by});
    }
    std::printf(
        "agreement at the start (%s): potential energy %.3Lg relative (bound %.3Lg), "
        "largest force difference %.3Lg epsilon/sigma (at most %.3Lg of its bound)\n",
        *launcher ? "mpirun -np 2" : "one process",
        std::fabs(run.Thermo[0].Pe - modelEnergy) / std::fabs(modelEnergy),
        energyBound / std::fabs(modelEnergy), worstForce, worstRatio);
  }
}

// A few hundred Verlet steps at the base step, with no wall hit (the two
// mirror a molecule at different points of the step): the energies along
// the way and the end's positions and velocities, from one process and from
// two. LAMMPS step s is the model's state at the end of cycle s + 1.
TEST_F(LammpsDeckTest, TrajectoryMatchesTheModelAwayFromTheWalls) {
  constexpr int kSteps = 200;
  constexpr int kEvery = 50;
  // See the head of the file: the chaos bounds, in LJ units, and relative to
  // the start's potential energy.
  constexpr long double kMotionTolerance = 1e-8L;
  constexpr long double kEnergyTolerance = 1e-11L;
  const std::string folder = dir.File("run");
  const TLammpsOptions options =
      DeckOptions(folder, {"--molecules", "250", "--start-ek", "0.5", "--seed", "1", "--cycles",
                           std::to_string(kSteps + 1), "--every", std::to_string(kEvery)});
  const TLammpsDeckSummary deck = WriteLammpsDeck(options, '.');
  ASSERT_TRUE(deck.DataFile);
  ASSERT_EQ(deck.Steps, kSteps);

  // The model's own run of the same options, through the recorder: the
  // energies each cycle's accounting takes of the state before its step,
  // that is after cycle - 2 steps of the base step.
  TRecordOptions model = options.Run;
  model.Output = dir.File("run.rec");
  model.Every = 1;
  std::map<long long, std::pair<long double, long double>> energies;
  TRecordHooks hooks;
  hooks.OnRow = [&energies](const THeadlessWindow&, const TRecordRow&) {
    const std::int32_t cycle = DravikCore::CurrentCycles;
    if (cycle >= 2) energies[cycle - 2] = {DravikCore::CurrentFullEp, DravikCore::CurrentFullEk};
  };
  RecordRun(model, '.', hooks);
  ASSERT_EQ(DravikCore::CurrentCollisions, 0) << "a wall hit: the comparison needs none";
  DravikCore::CountEnergies();  // the end's state
  energies[kSteps] = {DravikCore::CurrentFullEp, DravikCore::CurrentFullEk};
  const std::int32_t n = DravikCore::ConstN;
  ASSERT_EQ(n, 250);
  const long double velocityUnit = Sigma() / Tau();
  const long double energyScale = std::fabs(energies[0].first / Epsilon());

  for (const char* launcher : {"", kMpiLauncher}) {
    SCOPED_TRACE(*launcher ? "two processes" : "one process");
    const TLammpsRun run = RunLammps(folder, launcher);
    ASSERT_EQ(run.Thermo.size(), static_cast<std::size_t>(kSteps / kEvery + 1));
    long double worstEnergy = 0;
    for (const TThermoRow& row : run.Thermo) {
      SCOPED_TRACE("step " + std::to_string(row.Step));
      ASSERT_EQ(energies.count(row.Step), 1u);
      const long double pe = energies[row.Step].first / Epsilon();
      const long double ke = energies[row.Step].second / Epsilon();
      EXPECT_NEAR(row.Pe, pe, kEnergyTolerance * energyScale);
      EXPECT_NEAR(row.Ke, ke, kEnergyTolerance * energyScale);
      worstEnergy = std::max({worstEnergy, std::fabs(row.Pe - pe), std::fabs(row.Ke - ke)});
    }
    ASSERT_EQ(run.Frames.count(kSteps), 1u);
    const std::vector<TDumpAtom>& atoms = run.Frames.at(kSteps);
    ASSERT_EQ(atoms.size(), static_cast<std::size_t>(n) + 1);
    long double worstPosition = 0, worstVelocity = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
      const DravikCore::TAtomRec& atom = DravikCore::Atoms[k];
      const long double position = std::max(std::fabs(atoms[k].X - atom.X / Sigma()),
                                            std::fabs(atoms[k].Y - atom.Y / Sigma()));
      const long double velocity = std::max(std::fabs(atoms[k].VX - atom.VX / velocityUnit),
                                            std::fabs(atoms[k].VY - atom.VY / velocityUnit));
      EXPECT_LE(position, kMotionTolerance) << "molecule " << k;
      EXPECT_LE(velocity, kMotionTolerance) << "molecule " << k;
      worstPosition = std::max(worstPosition, position);
      worstVelocity = std::max(worstVelocity, velocity);
    }
    std::printf(
        "agreement after %d steps (%s): energies %.3Lg of the potential energy, "
        "positions %.3Lg sigma, velocities %.3Lg sigma/tau\n",
        kSteps, *launcher ? "mpirun -np 2" : "one process", worstEnergy / energyScale,
        worstPosition, worstVelocity);
  }
}

// Counts whose start would take too long here are built by LAMMPS from the
// script: the same block, cell for cell, and the same velocity rule (every
// molecule the start speed, the odd one of each pair of the program's
// numbering drawing f = r/m and a sign, its partner opposite). Small blocks
// are checked against the program's own start, which their deck also
// carries; a block above the limit against its lattice formula.
TEST_F(LammpsDeckTest, LatticeBuiltByLammpsIsTheProgramsBlock) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::int32_t count;
  } cases[] = {
      {"letter P", {"--molecules", "250"}, 250},
      {"rectangle of nine rows", {"--molecules", "150", "--shape", "rectangle"}, 162},
      {"letter P above the limit",
       {"--molecules", "25000", "--size", "1e-5", "--cutoff", "2.5"},
       25000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DravikCore::ResetModel();
    const std::string folder = dir.File(std::to_string(c.count));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--start-ek", "0.5", "--seed", "5", "--cycles", "1"});
    const TLammpsDeckSummary deck = WriteLammpsDeck(DeckOptions(folder, args), '.');
    ASSERT_EQ(deck.Molecules, c.count);
    EXPECT_EQ(deck.DataFile, c.count <= LammpsDataMaxMolecules);
    EXPECT_EQ(std::filesystem::exists(folder + "/" + LammpsDataName), deck.DataFile);

    // The cells in LJ units with the program's numbers: from the program's
    // start where there is one, else from the block's formula (numbers 0).
    const DravikCore::TLatticeBlock block = DravikCore::StartLatticeBlock();
    const long double a = block.Spacing / Sigma(), h = block.RowStep / Sigma();
    struct TCell {
      long double X, Y;
      std::int32_t Number;
    };
    std::vector<TCell> expected;
    if (deck.DataFile) {
      for (std::int32_t k = 1; k <= DravikCore::ConstN; ++k)
        expected.push_back({DravikCore::Atoms[k].X / Sigma(), DravikCore::Atoms[k].Y / Sigma(), k});
    } else {
      const std::int32_t b = block.LegColumns;
      for (std::int32_t i = 1; i <= block.Columns; ++i)
        for (std::int32_t j = 0; j < block.Rows; ++j)
          if (b == 0 || i <= b || i > 3 * b || j >= 3 * b)
            expected.push_back(
                {(block.Left + block.Spacing * i + block.Spacing / 2 * (j % 2)) / Sigma(),
                 (block.RowStep * (j + 1) + block.Bottom) / Sigma(), 0});
    }
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.count));

    const TLammpsRun run = RunLammps(folder, "", "-var start lattice");
    ASSERT_EQ(run.Frames.count(0), 1u);
    const std::vector<TDumpAtom>& atoms = run.Frames.at(0);
    ASSERT_EQ(atoms.size(), static_cast<std::size_t>(c.count) + 1);

    // Cell by cell: both sets sorted by row, then x.
    const auto byCell = [h](long double x1, long double y1, long double x2, long double y2) {
      const long long r1 = std::llround(y1 / h), r2 = std::llround(y2 / h);
      return r1 != r2 ? r1 < r2 : x1 < x2;
    };
    std::sort(expected.begin(), expected.end(),
              [&](const TCell& p, const TCell& q) { return byCell(p.X, p.Y, q.X, q.Y); });
    std::vector<TDumpAtom> built(atoms.begin() + 1, atoms.end());
    std::sort(built.begin(), built.end(),
              [&](const TDumpAtom& p, const TDumpAtom& q) { return byCell(p.X, p.Y, q.X, q.Y); });
    const long double side = DravikCore::ConstL / Sigma();
    long double worst = 0;
    for (std::size_t i = 0; i < built.size(); ++i) {
      worst = std::max(
          {worst, std::fabs(built[i].X - expected[i].X), std::fabs(built[i].Y - expected[i].Y)});
    }
    EXPECT_LE(worst, 1e-12L * side) << "spacing " << a;

    // The velocity rule.
    const long double w =
        std::sqrt(2 * DravikCore::StartFullEk * DravikCore::ConstU0 / DravikCore::ConstM) /
        (Sigma() / Tau());
    const long double m = std::llround(1 / DravikCore::ConstL);
    long double px = 0, py = 0, meanFraction = 0;
    int upward = 0;
    for (const TDumpAtom& atom : built) {
      EXPECT_NEAR(std::hypot(static_cast<long double>(atom.VX), static_cast<long double>(atom.VY)),
                  w, 1e-14L * w);
      const long double steps = atom.VX / w * m;  // r, a whole number
      EXPECT_NEAR(steps, std::round(steps), 1e-6L);
      px += atom.VX;
      py += atom.VY;
      meanFraction += std::fabs(atom.VX / w) / c.count;
      upward += atom.VY > 0;
    }
    EXPECT_NEAR(px, 0, 1e-12L * w * c.count);
    EXPECT_NEAR(py, 0, 1e-12L * w * c.count);
    // Pairs opposite: as many up as down, and f uniform on [-1, 1] (the mean
    // of |f| is 1/2, within a few of its standard errors 0.29 / sqrt(count/2)).
    EXPECT_EQ(2 * upward, c.count);
    EXPECT_NEAR(meanFraction, 0.5L, 4 * 0.29L / std::sqrt(c.count / 2.0L));
    if (deck.DataFile) {
      std::vector<const TDumpAtom*> byNumber(c.count + 1);
      for (std::size_t i = 0; i < built.size(); ++i) byNumber[expected[i].Number] = &built[i];
      for (std::int32_t k = 1; k < c.count; k += 2) {
        EXPECT_EQ(byNumber[k + 1]->VX, -byNumber[k]->VX) << "pair of molecule " << k;
        EXPECT_EQ(byNumber[k + 1]->VY, -byNumber[k]->VY) << "pair of molecule " << k;
      }
    }
  }
}

/// What is under name: "folder", "fifo", "link to <where>", or the file's
/// permission bits and its first line.
std::string WhatIsAt(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) return "nothing";
  if (S_ISLNK(info.st_mode)) return "link to " + std::filesystem::read_symlink(name).string();
  if (S_ISDIR(info.st_mode)) return "folder";
  if (S_ISFIFO(info.st_mode)) return "fifo";
  const std::string text = ReadBytes(name);
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o ", static_cast<unsigned>(info.st_mode & 07777));
  return mode + text.substr(0, text.find('\n'));
}

// With --force the deck's two files are replaced together or not at all:
// both names are checked before anything is written, and what is no regular
// file (a folder, a FIFO) is refused and leaves both names as they were. A
// link is written through, to the file it leads to, and every replaced file
// keeps its permission bits.
TEST_F(LammpsDeckTest, BothFilesAreReplacedOrNeither) {
  const std::string oldData = "0640 old data";
  const std::string oldScript = "0600 old script";
  const std::string newData =
      "0640 Dravik start: rectangle, 32 molecules, seed 3; LJ units: "
      "sigma = r0, epsilon = U0/4, mass = M";
  const std::string newScript =
      "0600 # Dravik's experiment for LAMMPS: a rectangle of 32 "
      "molecules, seed 3.";
  const struct {
    const char* name;
    const char* odd;   // the deck file made odd, or "" for none
    const char* kind;  // "folder", "fifo" or "link"
    const char* message;
    std::string data, script;  // what each name holds afterwards
  } cases[] = {
      {"script name a folder", LammpsScriptName, "folder", "— это папка; запись идёт только",
       oldData, "folder"},
      {"script name a FIFO", LammpsScriptName, "fifo", "— это канал (FIFO); запись идёт только",
       oldData, "fifo"},
      {"data name a folder", LammpsDataName, "folder", "— это папка; запись идёт только", "folder",
       oldScript},
      {"script name a link to a file", LammpsScriptName, "link", "", newData, "link to old.txt"},
      {"both regular files", "", "", "", newData, newScript},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir deck;
    const std::string folder = deck.File("");
    const auto place = [&](const char* file, const char* text, mode_t mode) {
      const std::string name = deck.File(file);
      const std::string odd = c.odd;
      if (odd == file && std::string(c.kind) == "folder") {
        ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
      } else if (odd == file && std::string(c.kind) == "fifo") {
        ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
      } else {
        const std::string where = odd == file ? deck.File("old.txt") : name;
        DravikRecordTest::WriteText(where, text);
        ASSERT_EQ(::chmod(where.c_str(), mode), 0);
        if (odd == file) {
          ASSERT_EQ(::symlink("old.txt", name.c_str()), 0);
        }
      }
    };
    place(LammpsDataName, "old data\n", 0640);
    place(LammpsScriptName, "old script\n", 0600);
    const auto before = deck.Names();

    std::string message;
    try {
      WriteLammpsDeck(DeckOptions(folder, {"-f", "--molecules", "40", "--shape", "rectangle",
                                           "--seed", "3", "--cycles", "2"}),
                      '.');
    } catch (const ERecordError& error) {
      message = error.what();
    }
    if (*c.message) {
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    } else {
      EXPECT_EQ(message, "");
    }
    EXPECT_EQ(WhatIsAt(deck.File(LammpsDataName)), c.data);
    EXPECT_EQ(WhatIsAt(deck.File(LammpsScriptName)), c.script);
    if (std::string(c.kind) == "link") {
      EXPECT_EQ(WhatIsAt(deck.File("old.txt")), newScript);
    }
    EXPECT_EQ(deck.Names(), before) << "no temporary file is left";
  }
}

// dravik-lammps as a user runs it: exit statuses, its report, and the lines
// that say what a run asked for and the deck does not carry over.
TEST_F(LammpsDeckTest, CommandLine) {
  const std::string folder = dir.File("deck");
  const std::vector<std::string> small = {"-o",     folder, "--molecules", "20",
                                          "--seed", "3",    "--cycles",    "11"};
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> messages;  // in standard error, or for --help standard output
  } cases[] = {
      {"writes the deck", small, 0, {"молекул 10, шагов 10, зерно 3, старт из data.dravik"}},
      {"keeps an existing deck", small, 1, {"уже существует; --force перезапишет его"}},
      {"says what it does not carry over",
       {"-o", folder, "-f", "--molecules", "20", "--delta-ek", "0.01", "--max-el", "1",
        "--step-policy", "adaptive", "--scheme", "euler"},
       0,
       {"не переносится: нагрев стенками («Изменение Ек» 0.01, «Подведенная Ек» 1)",
        "не переносится: шаг по времени «Адаптивный»",
        "не переносится: схема «Эйлера (1 порядок)»"}},
      {"a block wider than the vessel",
       {"-o", folder, "-f", "--size", "1e-6"},
       1,
       {"Блок молекул не помещается в сосуд: форма «Буква П» на 1000"}},
      {"no folder", {"--molecules", "20"}, 2, {"не указана папка: -o ПАПКА"}},
      {"a cut-off of 0",
       {"-o", folder, "--cutoff", "0"},
       2,
       {"--cutoff: нужно положительное число"}},
      {"a panel option of the recorder",
       {"-o", folder, "--r0", "4e-8m"},
       2,
       {"--r0: '4e-8m' is not a valid floating point value"}},
      {"help", {"--help"}, 0, {"--cutoff R", "--molecules ЦЕЛОЕ", "--shape ВИД"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string command = std::string("LC_ALL=C ") + DRAVIK_LAMMPS_EXE;
    for (const std::string& arg : c.args) command += " '" + arg + "'";
    const std::string output = dir.File("output.txt");
    command += " > '" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const std::string text = ReadBytes(output);
    for (const std::string& message : c.messages)
      EXPECT_NE(text.find(message), std::string::npos) << message << "\n" << text;
  }
  // The script says the same in its comments.
  const std::string script = ReadBytes(folder + "/" + LammpsScriptName);
  for (const char* line : {"# This run: this run's walls change a molecule's kinetic energy",
                           "# This run: this run asked for the adaptive time-step policy",
                           "# This run: this run asked for the Euler scheme"}) {
    EXPECT_NE(script.find(line), std::string::npos) << line;
  }
}

// dravik-lammps reads its arguments in order as the recorder does: the
// recorder's options reach the deck's run, --cutoff its own member, and the
// first fault is the one reported.
TEST(LammpsOptions, ArgumentsAreReadInOrderAsTheRecorderReadsThem) {
  const TLammpsOptions deck =
      ParseLammpsOptions({"--cutoff=1,5", "-o", "d", "-f", "--seed", "4", "--cycles", "9",
                          "--every=3", "--molecules", "20", "--stop-on-warning"},
                         ',');
  EXPECT_EQ(deck.Cutoff, 1.5L);
  EXPECT_EQ(deck.Run.Output, "d");
  EXPECT_TRUE(deck.Run.Force);
  EXPECT_EQ(deck.Run.Seed, 4u);
  EXPECT_EQ(deck.Run.Cycles, 9);
  EXPECT_EQ(deck.Run.Every, 3);
  EXPECT_EQ(deck.Run.Panels.EditText(DravikBase::TControl::ViewConstNEdit), "20");
  EXPECT_TRUE(deck.Run.StopOnWarning);
  EXPECT_FALSE(ParseLammpsOptions({"-o", "d"}, '.').Cutoff);
  // -h anywhere, even where --cutoff would take it for its value.
  EXPECT_TRUE(ParseLammpsOptions({"--cutoff", "-h"}, '.').Help);

  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--bogus", "--cutoff", "0"}, "неизвестный параметр «--bogus»"},
      {{"-o", "d", "--cutoff", "0", "--bogus"}, "--cutoff: нужно положительное число"},
      {{"-o", "d", "--cutoff=-1"}, "--cutoff: нужно положительное число"},
      {{"-o", "d", "--cutoff"}, "параметру --cutoff нужно значение"},
      {{"-o", "d", "--start-ek", "--cutoff"}, "--start-ek: '--cutoff' is not a valid"},
      {{"--cutoff", "2"}, "не указана папка: -o ПАПКА"},
      {{"-o", "d", "--lid"}, "--lid: подвижная крышка в колоду LAMMPS не переносится"},
      {{"-o", "d", "--time-step", "0"}, "--time-step: шаг по времени должен быть больше нуля"},
      {{"-o", "d", "--grid-step=-1e-7"}, "--grid-step: шаг подсчета поверхности должен быть"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      ParseLammpsOptions(c.args, '.');
      ADD_FAILURE() << "accepted";
    } catch (const EUsageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
