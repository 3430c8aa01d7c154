/*
 * Builds the text of a LAMMPS input script as one string. ScriptText brings the block and the base
 * step into LJ units, writes a commented header, then the commands in the order LAMMPS runs them:
 * box and molecules, pair law, walls and integrator, output, run. LatticeCommands supplies the
 * branch that creates the molecules inside LAMMPS, including their velocities. NotCarriedOf is
 * separate and turns settings LAMMPS cannot follow into readable notes. They all read DravikCore's
 * process-wide Const and Start variables, so the run's parameters must be stored there before a
 * call and stay unchanged until the text is built.
 */
#include "lammps/LammpsScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/FloatErrors.h"
#include "base/ParameterTable.h"

using DravikBase::RoundToInt32;
using DravikBase::TControl;
using DravikBase::TParameter;

namespace DravikLammps {

namespace {

// The value of StartFormKind that selects the rectangle. The code below treats any other value as
// the letter P.
constexpr std::int32_t kRectangle = 0;

/// A scheme's option word as a name in an English sentence: "runge-kutta"
/// is Runge-Kutta.
std::string SchemeName(std::string_view word) {
  std::string name(word);
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The test for i == 0 comes first, so name[i - 1] is never read before the string. In
    // "runge-kutta" the letters at 0 and 6 are raised.
    if (i == 0 || name[i - 1] == '-') name[i] = static_cast<char>(std::toupper(name[i]));
  }
  return name;
}

/// The script's commands that build the block and draw the velocities in
/// LAMMPS: the lattice of the program's initial configuration, and its
/// velocity rule with the program's random generator replaced by a hash of
/// the pair number and the seed, so that every process count gives the same
/// start.
std::string LatticeCommands(const DravikCore::TLatticeBlock& block, const TReducedBlock& r,
                            const TUnits& units, std::uint64_t seed) {
  using namespace DravikCore;
  const std::int32_t columns = block.Columns, rows = block.Rows, b = block.LegColumns;
  // Height of the lattice's unit cell in units of its width: the cell spans two rows, which its
  // two basis points fill. LAMMPS takes the scale as sqrt(points / (cell area * density)), here
  // sqrt(2 / ((2H/A) * 1/(A*H))) = A, so neighbours end up exactly A apart.
  const long double rowRatio = 2 * r.H / r.A;
  // Lattice points fall at (I + origin + basis) * spacing: the origin's
  // fraction puts a point on the first molecule of the block.
  const long double ox = r.X1 / r.A - std::floor(r.X1 / r.A);
  // Subtracting the floor keeps the fraction in [0, 1), the range LAMMPS accepts for an origin.
  // With Y1 = 5H the quotient is 2.5 and the origin 0.5, so the cell with index 2 starts at 2.5 *
  // 2H = 5H. Row 0 thus falls on the unshifted basis point; half a cell off, even and odd rows
  // would swap their shift.
  const long double oy = r.Y1 / (2 * r.H) - std::floor(r.Y1 / (2 * r.H));
  // Region edges a quarter spacing and half a row from the nearest cells.
  const auto x = [&](long double column) { return Num(r.X1 + (column - 1) * r.A); };
  const auto y = [&](long double row) { return Num(r.Y1 + row * r.H); };
  // With 10 columns the last molecule of a shifted row is at X1 + 9.5A, the edge at X1 + 9.75A,
  // and the next lattice point at X1 + 10A stays outside. On the left the edge X1 - 0.25A keeps
  // out the shifted point at X1 - 0.5A. The margins also absorb the rounding to double.
  const std::string xlo = x(0.75L), xhi = x(columns + 0.75L);
  const std::string ylo = y(-0.5L), yhi = y(rows - 0.5L);
  // The program's speed: the start kinetic energy of every molecule.
  const long double w = std::sqrt(2 * StartFullEk * ConstU0 / ConstM) / units.Velocity;
  // The fineness of the velocity draw: f takes the 2m + 1 values from -1 to 1 in steps of 1/m. A
  // vessel side of 0.01 gives m = 100 and steps of 0.01.
  const std::int32_t m = RoundToInt32(1 / ConstL);
  const std::string M = Int(LammpsHashModulus);

  std::ostringstream out;
  out << "region vessel block 0 " << Num(r.L) << " 0 " << Num(r.L) << " -0.5 0.5 units box\n"
      << "create_box 1 vessel\n"
      << "mass 1 1.0\n"
      << "# The triangular lattice: neighbours at a, rows h apart, odd rows shifted by a/2;\n"
      << "# the scale of a custom lattice in LJ units is set by the density 2/(a*2h).\n"
      << "variable a equal " << Num(r.A) << "\n"
      << "variable h equal " << Num(r.H) << "\n"
      << "variable x1 equal " << Num(r.X1) << "    # the molecule in column 1, row 0\n"
      << "variable y1 equal " << Num(r.Y1) << "\n"
      << "lattice custom " << Num(1 / (r.A * r.H)) << " a1 1 0 0 a2 0 " << Num(rowRatio)
      << " 0 a3 0 0 1 basis 0 0 0 basis 0.5 0.5 0 origin " << Num(ox) << ' ' << Num(oy) << " 0\n";
  // Either branch must end by defining a region with the ID block, because create_atoms below
  // fills that name whatever the shape.
  if (StartFormKind == kRectangle) {
    out << "# The rectangle: " << columns << " columns by " << rows << " rows.\n"
        << "region block block " << xlo << ' ' << xhi << ' ' << ylo << ' ' << yhi
        << " -0.5 0.5 units box\n";
  } else {
    // The legs run the full height and so overlap the bar at the corners; the union still places
    // one molecule per lattice point. With b = 2 the left leg holds columns 1 and 2, the right leg
    // columns 7 and 8, and the bar starts at row 6.
    out << "# The letter P: two legs of " << b << " columns and a bar of " << b
        << " rows at the top, " << columns << " by " << rows << " cells.\n"
        << "region leftleg block " << xlo << ' ' << x(b + 0.75L) << ' ' << ylo << ' ' << yhi
        << " -0.5 0.5 units box\n"
        << "region rightleg block " << x(3 * b + 0.75L) << ' ' << xhi << ' ' << ylo << ' ' << yhi
        << " -0.5 0.5 units box\n"
        << "region bar block " << xlo << ' ' << xhi << ' ' << y(3 * b - 0.5L) << ' ' << yhi
        << " -0.5 0.5 units box\n"
        << "region block union 3 leftleg rightleg bar\n";
  }
  // The count is checked before any velocity is set. The numbering further down assumes exactly
  // the cells of the block, so one molecule more or less would break the pairing; the script then
  // stops with status 1 instead of running a different system.
  out << "create_atoms 1 region block\n"
      << "variable created equal count(all)\n"
      << "if \"${created} != " << block.Count << "\" then &\n"
      << "  \"print 'ERROR: the block has ${created} molecules instead of " << block.Count
      << "'\" \"quit 1\"\n"
      << "# Velocities: every molecule the speed w (the start kinetic energy), molecules\n"
      << "# 2p-1 and 2p of the program's numbering opposite; the odd one's x velocity is\n"
      << "# f*w with f = r/m, r uniform in -m..m, and the sign of its y velocity a coin's.\n"
      << "# The draws come from a hash of the pair number p and the seed (exact integer\n"
      << "# arithmetic in doubles, modulo a prime below 2^26), not from the program's\n"
      << "# generator: the same rule, other numbers.\n"
      << "variable w equal " << Num(w) << "\n"
      << "variable m equal " << m << "\n"
      << "# An atom-style variable that names another is evaluated anew for each mention,\n"
      << "# so the molecule's row, column and number are written out in one formula and\n"
      << "# each later variable names the ones before it as few times as it can.\n";
  // The cell of a molecule from its position, and its number in the program.
  const std::string row = "round((y-v_y1)/v_h)";
  // Undoes the half-spacing shift of odd rows before rounding. A molecule at x1 + 2.5a in row 1
  // gives round(2.5 - 0.5) + 1 = column 3. Rounding removes the error of the stored position, and
  // the outer parentheses let the text be pasted into products and comparisons.
  const std::string col = "(round((x-v_x1)/v_a-0.5*(" + row + "%2))+1)";
  if (StartFormKind == kRectangle) {
    // Rows count from 0 and columns from 1, so k starts at 1: with 10 columns, row 2, column 3 is
    // number 23.
    out << "# numbered along the rows\n"
        << "variable k atom \"" << columns << "*" << row << "+" << col << "\"\n";
  } else {
    // Height of a leg in cells. It is 64-bit so that side * b and the products below do not
    // overflow for a large block.
    const std::int64_t side = 4 * static_cast<std::int64_t>(b);
    // LAMMPS evaluates a comparison to 1 or 0, so just one of the three terms survives for a
    // molecule. With b = 2 the left leg takes numbers 1 to 16, the bar's inner columns 17 to 24
    // and the right leg 25 to 40. Column 3, row 6 gives 16 + 0 * 2 + 6 - 6 + 1 = 17, the first
    // number after the left leg.
    out << "# numbered down the columns: the left leg, the bar's columns, the right leg\n"
        << "variable k atom \"(" << col << "<=" << b << ")*((" << col << "-1)*" << side << "+"
        << row << "+1)+&\n"
        << "  (" << col << ">" << b << ")*(" << col << "<=" << 3 * b << ")*(" << side * b << "+("
        << col << "-" << b + 1 << ")*" << b << "+" << row << "-" << 3 * b << "+1)+&\n"
        << "  (" << col << ">" << 3 * b << ")*(" << 6 * static_cast<std::int64_t>(b) * b << "+("
        << col << "-" << 3 * b + 1 << ")*" << side << "+" << row << "+1)\"\n";
  }
  // Rounds of q := (q^2 + c) mod M from q0 = (pair number + seed) mod M; every
  // square is below 2^53, so each round is exact in doubles.
  const char* const kRounds[] = {"12345701", "40503", "2718281", "31415926", "16180339", "9029"};
  // ceil(k/2) is 1 for molecules 1 and 2, so both partners of a pair get the same draws. The seed
  // is reduced here in exact 64-bit arithmetic, since LAMMPS would round a large one to a double;
  // the remainder modulo M is the same.
  std::string q = "((ceil(v_k/2)+" +
                  std::to_string(seed % static_cast<std::uint64_t>(LammpsHashModulus)) + ")%" + M +
                  ")";
  // Each round wraps the previous text once, squaring with ^2 rather than repeating it, so the
  // formula grows by a fixed piece per round and still mentions v_k only once.
  for (int i = 0; i < 4; ++i) q = "((" + q + "^2+" + kRounds[i] + ")%" + M + ")";
  // With m = 100 and u = 0.5, floor(0.5 * 201) - 100 = 0, so f = 0; u just below 1 gives f = 1.
  // The components f*w and sqrt(1 - f^2)*w keep the speed at w: f = 0.6 gives 0.6w and 0.8w. The
  // sign s is +1 for odd k and -1 for even k and multiplies both components, which makes partners
  // opposite and a pair's momentum zero. The coin g comes from one more round on q5.
  out << "variable q4 atom \"" << q << "\"\n"
      << "variable q5 atom \"(v_q4^2+" << kRounds[4] << ")%" << M << "\"\n"
      << "# u = (q4 M + q5) / M^2 is below 1 - 2^-52, so r never exceeds 2m.\n"
      << "variable u atom \"(v_q4*" << M << "+v_q5)/"
      << Num(static_cast<long double>(LammpsHashModulus) * LammpsHashModulus) << "\"\n"
      << "variable f atom \"(floor(v_u*(2*v_m+1))-v_m)/v_m\"\n"
      << "variable s atom \"2*(v_k%2)-1\"\n"
      << "variable g atom \"2*(((v_q5^2+" << kRounds[5] << ")%" << M << ")%2)-1\"\n"
      << "variable vx atom \"v_s*v_f*v_w\"\n"
      << "variable vy atom \"v_s*v_g*v_w*sqrt(1-v_f^2)\"\n"
      << "velocity all set v_vx v_vy 0.0 units box\n";
  return out.str();
}

}  // namespace

// Each setting that applies adds one line to User and one to Script, so the two lists keep the
// same length and order. Both are empty when nothing is lost.
TNotCarried NotCarriedOf(const TRecordOptions& run) {
  using namespace DravikCore;
  TNotCarried notes;
  // Only a nonzero relative change yields a note; StartMaxEl is quoted in it but does not trigger
  // one by itself.
  if (StartDeltaEk != 0) {
    notes.User.push_back("нагрев стенками («Изменение Ек» " + Short(StartDeltaEk) +
                         ", «Подведенная Ек» " + Short(StartMaxEl) + "): стенки здесь упругие");
    notes.Script.push_back("this run's walls change a molecule's kinetic energy by " +
                           Short(StartDeltaEk) + " of itself at each hit, up to " +
                           Short(StartMaxEl) + " U0 per molecule; the walls here are elastic");
  }
  // The panels' names of the policies and schemes, and the options' words
  // for the script.
  const TParameter& policies = DravikBase::Parameter(TControl::ViewStartStepKindGroup);
  if (StartStepKind != 0) {
    // Folds every value other than 0 and 1 to entry 2, so the index into the panel's names and
    // option words stays within 0 to 2.
    const std::size_t policy = StartStepKind == 1 ? 1 : 2;
    notes.User.push_back("шаг по времени «" + std::string(policies.Items[policy]) +
                         "»: LAMMPS идёт базовым шагом");
    notes.Script.push_back("this run asked for the " + std::string(policies.Option.Words[policy]) +
                           " time-step policy; LAMMPS steps at the base step throughout");
  }
  const TParameter& schemes = DravikBase::Parameter(TControl::ViewStartMethodKindGroup);
  // The scheme is read from the run's panels because the model keeps no variable for it: it is
  // chosen by which Step routine is called.
  const int scheme = run.Panels.ItemIndex(TControl::ViewStartMethodKindGroup);
  if (scheme != 0) {
    const std::size_t s = scheme == 1 ? 1 : 2;
    notes.User.push_back("схема «" + std::string(schemes.Items[s]) +
                         "»: LAMMPS считает схемой Верле");
    notes.Script.push_back("this run asked for the " + SchemeName(schemes.Option.Words[s]) +
                           " scheme; LAMMPS integrates with velocity Verlet");
  }
  return notes;
}

// Writes both ways to start into the script, whatever deck.DataFile says; that flag only picks the
// default. The cut-off is taken from deck, where it is always a number, and not from options,
// where it may be absent.
std::string ScriptText(const TLammpsOptions& options, const DravikCore::TLatticeBlock& block,
                       const TUnits& units, const TLammpsDeckSummary& deck,
                       const std::vector<std::string>& notCarried) {
  using namespace DravikCore;
  const TReducedBlock r = Reduced(block, units);
  const long double dt = StartDeltaTime / units.Time;
  const std::int32_t every = options.Run.Every;
  const long double diagonal = r.L * std::sqrt(2.0L);
  // No two points of the square vessel are farther apart than its diagonal, so a cut-off beyond it
  // truncates nothing. For L = 30 the diagonal is about 42.43: 43 counts as full range, 42 does
  // not.
  const bool fullRange = deck.Cutoff > diagonal;
  // Neighbours a molecule can have: every other one when the cut-off spans the
  // vessel, else about the lattice's density over the cut-off's disc with its
  // skin of 0.3, with a fifth to spare.
  const long double disc = 3.14159265358979323846L * (deck.Cutoff + 0.3L) * (deck.Cutoff + 0.3L);
  // A * H is the area per molecule. With a cut-off of 2.5, A = 1.12 and H = 0.97, the disc is
  // about 24.63 and the estimate 1.2 * 24.63 / 1.0864, rounded up to 28.
  const long double perAtom = fullRange ? block.Count : std::ceil(1.2L * disc / (r.A * r.H));
  // The minimum is taken in floating point before the conversion, so a huge cut-off cannot
  // overflow the integer. Small estimates are raised to 2000, and the 28 above becomes 2000.
  const std::int64_t one = std::max<std::int64_t>(
      2000, static_cast<std::int64_t>(std::min<long double>(perAtom, block.Count)));

  std::ostringstream out;
  out << "# Dravik's experiment for LAMMPS: "
      << (StartFormKind == kRectangle ? "a rectangle" : "the letter P") << " of " << block.Count
      << " molecules, seed " << deck.Seed << ".\n"
      << "# Written by dravik-lammps from the program's parameters (the model's own units):\n"
      << "#   vessel side " << Short(ConstL) << ", r0 " << Short(ConstR0) << ", U0 "
      << Short(ConstU0) << ", mass " << Short(ConstM) << ",\n"
      << "#   lattice coefficient " << Short(ConstC) << ", start kinetic energy "
      << Short(StartFullEk) << " U0 per molecule, base step " << Short(StartDeltaTime) << ".\n"
      << "#\n"
      << "# Units: LJ reduced, sigma = r0, epsilon = U0/4, mass M = 1. lj/cut's\n"
      << "# 4*epsilon*((sigma/r)^12 - (sigma/r)^6) is then the program's U0*((r0/r)^12 - "
         "(r0/r)^6).\n"
      << "# Model values are LAMMPS's times: length " << Short(units.Length) << ", energy "
      << Short(units.Energy) << ",\n"
      << "# time tau = sigma*sqrt(M/epsilon) = " << Short(units.Time) << ", velocity "
      << Short(units.Velocity) << ".\n"
      << "#\n"
      << "# Run it from this folder:\n"
      << "#   lmp -in " << LammpsScriptName << "                     one process\n"
      << "#   mpirun -np 8 lmp -in " << LammpsScriptName << "        eight processes\n"
      << "#   lmp -in " << LammpsScriptName
      << " -var start lattice  build the block here instead of reading it\n"
      << "#\n"
      << "# Not carried over from the program (LAMMPS computes none of it):\n"
      << "#   - the heating walls (\"Изменение Ек\", \"Подведенная Ек\"): the walls here are "
         "elastic;\n"
      << "#   - the time-step policies other than the base step, and the step limiter;\n"
      << "#   - the Runge-Kutta and Euler schemes: velocity Verlet only;\n"
      << "#   - the liquid/gas rule (gas after more than 100 unbound cycles in a row), the\n"
      << "#     phase counts and temperatures, the surface length of the liquid, pressure\n"
      << "#     and collision counts as the program shows them;\n"
      << "#   - the escape check: a molecule cannot leave LAMMPS's box.\n";
  // Each note must be a single line without a line break: only its first line gets the # that
  // keeps LAMMPS from reading it as a command.
  for (const std::string& line : notCarried) out << "# This run: " << line << ".\n";
  out << "# Where the arithmetic differs:\n"
      << "#   - doubles here, 80-bit reals in the program: the start is the program's rounded\n"
      << "#     to double, and trajectories part at the rate the fluid's chaos sets;\n"
      << "#   - a wall hit: LAMMPS mirrors the molecule after the position update, before the\n"
      << "#     new force, and reverses the half-step velocity; the program mirrors after the\n"
      << "#     whole step and keeps the force of the unmirrored position. Away from the walls\n"
      << "#     the two integrate the same Verlet step;\n"
      << "#   - time: the program's first cycle steps by 0, so LAMMPS step s is the program's\n"
      << "#     state at the end of cycle s+1; the run is the cycles less one.\n";
  if (!fullRange) {
    out << "#   - the pair law is cut at " << Num(deck.Cutoff)
        << " sigma (unshifted); the program has no cut-off.\n";
  }
  // An index variable set on the command line is not overwritten by this definition, which is what
  // lets -var start lattice override the default. The data path jumps over the lattice commands to
  // the label placed, so exactly one of the two starts runs. Units, dimension, boundary and atom
  // style come first because they must be settled before a box exists; z is periodic as a 2D run
  // requires.
  out << "\n"
      << "variable start index " << (deck.DataFile ? "data" : "lattice")
      << "    # data: the program's start from " << LammpsDataName << "; lattice: built here\n"
      << "units lj\n"
      << "dimension 2\n"
      << "boundary f f p\n"
      << "atom_style atomic\n"
      << "if \"${start} == lattice\" then \"jump SELF lattice\"\n"
      << "read_data " << LammpsDataName << "\n"
      << "jump SELF placed\n"
      << "label lattice\n"
      << LatticeCommands(block, r, units, deck.Seed) << "label placed\n"
      << "\n";
  if (fullRange) {
    out << "# Beyond the vessel's diagonal (" << Num(diagonal)
        << "): no pair is cut, as in the program.\n";
  }
  // LAMMPS requires page to be at least 10 times one: 2000 gives 100000, and 50000 gives 500000.
  // Since epsilon is U0/4, dividing a total by 4*atoms gives U0 per molecule: pe = -400 for 100
  // molecules is -1. "norm no" is needed because LJ units otherwise print pe and ke already
  // divided by the atom count. The dump interval equals the number of steps, so it writes step 0
  // and the last step; the minimum of 1 keeps it valid for a run of 0 steps.
  out << "pair_style lj/cut " << Num(deck.Cutoff) << "\n"
      << "pair_coeff 1 1 1.0 1.0\n"
      << "neigh_modify delay 0 every 1 check yes one " << one << " page "
      << std::max<std::int64_t>(100000, 10 * one) << "\n"
      << "fix walls all wall/reflect xlo EDGE xhi EDGE ylo EDGE yhi EDGE\n"
      << "fix verlet all nve\n"
      << "fix plane all enforce2d\n"
      << "timestep " << Num(dt) << "    # the base step\n"
      << "\n"
      << "# Energies: totals in epsilon, and per molecule in U0 as the program shows them.\n"
      << "variable ep equal pe/(4*atoms)\n"
      << "variable ek equal ke/(4*atoms)\n"
      << "variable e equal etotal/(4*atoms)\n"
      << "thermo_style custom step time pe ke etotal v_ep v_ek v_e\n"
      << "thermo_modify norm no format float %.17g\n"
      << "thermo " << every << "\n"
      << "# Positions, velocities and forces of the start and of the end.\n"
      << "dump ends all custom " << std::max(deck.Steps, 1) << " dump.dravik id x y vx vy fx fy\n"
      << "dump_modify ends sort id format float %.17g\n"
      << "run " << deck.Steps << "\n";
  return out.str();
}

}  // namespace DravikLammps
