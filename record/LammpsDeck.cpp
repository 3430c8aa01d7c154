#include "record/LammpsDeck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

#include "base/FloatErrors.h"
#include "base/TextConvert.h"
#include "model/DravikCore.h"
#include "record/HeadlessWindow.h"
#include "record/RecordWriter.h"
#include "record/Recorder.h"
#include "run/RunController.h"

using DravikBase::RoundToInt32;
using DravikBase::TControl;

namespace DravikRecord {

namespace {

constexpr std::int32_t kRectangle = 0;

/// A real as LAMMPS reads it back to the same double: the value rounded to
/// double, with every digit a double holds.
std::string Num(long double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
  return text;
}

/// A real for a comment: as a person would write it.
std::string Short(long double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15Lg", value);
  return text;
}

std::string Int(std::int64_t value) { return std::to_string(value); }

long double CutoffValue(const std::string& text, char separator) {
  long double value = 0;
  try {
    value = DravikBase::TextToReal(text, separator);
  } catch (const DravikBase::EConvertError& error) {
    if (separator == '.') throw EUsageError(std::string("--cutoff: ") + error.what());
    try {
      value = DravikBase::TextToReal(text, '.');
    } catch (const DravikBase::EConvertError&) {
      throw EUsageError(std::string("--cutoff: ") + error.what());
    }
  }
  if (!(value > 0) || !std::isfinite(value)) {
    throw EUsageError("--cutoff: нужно положительное число (в единицах r0), а не «" + text + "»");
  }
  return value;
}

/// The model's units as LAMMPS's LJ reduced units: sigma = r0, epsilon =
/// U0 / 4 (lj/cut's 4 epsilon ((sigma/r)^12 - (sigma/r)^6) is the program's
/// U0 ((r0/r)^12 - (r0/r)^6)), mass M, time sigma sqrt(M / epsilon).
struct TUnits {
  long double Length, Energy, Time, Velocity;
};

TUnits ModelUnits() {
  using namespace DravikCore;
  if (!(ConstR0 > 0) || !(ConstU0 > 0) || !(ConstM > 0)) {
    throw ERecordError("LJ-единицы LAMMPS требуют положительных r0, U0 и массы молекулы");
  }
  TUnits units{};
  units.Length = ConstR0;
  units.Energy = ConstU0 / 4;
  units.Time = ConstR0 * std::sqrt(ConstM / units.Energy);
  units.Velocity = units.Length / units.Time;
  return units;
}

/// One file of the deck, written to a temporary file beside its target and
/// renamed over it only when the whole deck is written. The target is
/// checked as the recorder checks its output: nothing there or a regular
/// file (through a symbolic link, the file it leads to), an existing one
/// only with replace.
class TDeckFile {
 public:
  TDeckFile(std::string name, bool replace) : name_(std::move(name)) {
    try {
      target_ = OutputTarget(name_, replace);
    } catch (const EWriteError& error) {
      throw ERecordError(error.what());
    }
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0) {
      // The replaced file's permission bits, as the recorder keeps them.
      mode_ = info.st_mode & 0777;
      replaces_ = true;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode_ = 0666 & ~mask;
    }
  }
  ~TDeckFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty() && !renamed_) ::unlink(temp_.c_str());
  }
  TDeckFile(const TDeckFile&) = delete;
  TDeckFile& operator=(const TDeckFile&) = delete;

  const std::string& Name() const { return name_; }

  /// Writes the whole text to the temporary file and flushes it to the disk
  /// with the permissions the file will have.
  void Write(const std::string& text) {
    temp_ = target_ + ".XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
      temp_.clear();
      Fail("не создать файл рядом с", name_, errno);
    }
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("не записать", temp_, errno);
      done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd_, mode_) != 0) Fail("не изменить права", temp_, errno);
    if (::fsync(fd_) != 0) Fail("не записать", temp_, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail("не записать", temp_, errno);
  }

  /// Puts the written file under its name. The file it replaces stays under
  /// the temporary name, so that Undo can put it back, until Keep. Returns
  /// the system's error, 0 on success.
  int Rename() {
    if (replaces_) {
      if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
        exchanged_ = true;
        renamed_ = true;
        return 0;
      }
      // A file system that cannot exchange two names: a plain replace, which
      // Undo cannot take back.
      if (errno != EINVAL && errno != ENOSYS) return errno;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return errno;
    renamed_ = true;
    return 0;
  }
  /// After Rename: drops the file replaced.
  void Keep() {
    if (exchanged_) ::unlink(temp_.c_str());
  }
  /// After Rename: puts back what was there before. False when it cannot.
  bool Undo() {
    if (exchanged_) {
      return ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) ==
                 0 &&
             ::unlink(temp_.c_str()) == 0;
    }
    return !replaces_ && ::unlink(target_.c_str()) == 0;
  }

  [[noreturn]] static void Fail(const std::string& what, const std::string& name, int error) {
    throw ERecordError(what + " «" + name + "»: " + std::strerror(error));
  }

 private:
  std::string name_;
  std::string target_;
  std::string temp_;
  mode_t mode_ = 0;
  bool replaces_ = false;
  int fd_ = -1;
  bool renamed_ = false;
  bool exchanged_ = false;
};

/// Gives the deck's files their names: all of them, or, when one cannot be
/// renamed, none (those already renamed are put back as they were).
void CommitDeck(const std::vector<TDeckFile*>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int error = files[i]->Rename();
    if (error == 0) continue;
    std::string undone;
    for (std::size_t k = i; k-- > 0;) {
      undone += files[k]->Undo() ? "; «" + files[k]->Name() + "» возвращён прежним"
                                 : "; «" + files[k]->Name() + "» уже заменён, прежний не вернуть";
    }
    throw ERecordError("не переименовать в «" + files[i]->Name() + "»: " + std::strerror(error) +
                       undone);
  }
  for (TDeckFile* file : files) file->Keep();
}

/// The lines of the run's settings that LAMMPS does not carry over, for the
/// user (Russian) and for the script's comments (English, as LAMMPS decks
/// are read).
struct TNotCarried {
  std::vector<std::string> User;
  std::vector<std::string> Script;
};

TNotCarried NotCarriedOf(const TRecordOptions& run) {
  using namespace DravikCore;
  TNotCarried notes;
  if (StartDeltaEk != 0) {
    notes.User.push_back("нагрев стенками («Изменение Ек» " + Short(StartDeltaEk) +
                         ", «Подведенная Ек» " + Short(StartMaxEl) + "): стенки здесь упругие");
    notes.Script.push_back("this run's walls change a molecule's kinetic energy by " +
                           Short(StartDeltaEk) + " of itself at each hit, up to " +
                           Short(StartMaxEl) + " U0 per molecule; the walls here are elastic");
  }
  static const char* const kPolicies[] = {"Базовый", "Адаптивный", "Эвристический с параметром"};
  static const char* const kPolicyNames[] = {"base", "adaptive", "heuristic"};
  if (StartStepKind != 0) {
    const int policy = StartStepKind == 1 ? 1 : 2;
    notes.User.push_back(std::string("шаг по времени «") + kPolicies[policy] +
                         "»: LAMMPS идёт базовым шагом");
    notes.Script.push_back(std::string("this run asked for the ") + kPolicyNames[policy] +
                           " time-step policy; LAMMPS steps at the base step throughout");
  }
  static const char* const kSchemes[] = {"Верле (2 порядок)", "Рунге-Кутты (2 порядок)",
                                         "Эйлера (1 порядок)"};
  static const char* const kSchemeNames[] = {"Verlet", "Runge-Kutta", "Euler"};
  const int scheme = run.Items.at(TControl::ViewStartMethodKindGroup);
  if (scheme != 0) {
    const int s = scheme == 1 ? 1 : 2;
    notes.User.push_back(std::string("схема «") + kSchemes[s] + "»: LAMMPS считает схемой Верле");
    notes.Script.push_back(std::string("this run asked for the ") + kSchemeNames[s] +
                           " scheme; LAMMPS integrates with velocity Verlet");
  }
  return notes;
}

/// The deck's geometry in LJ units.
struct TReducedBlock {
  long double A, H;    ///< neighbour and row distance
  long double X1, Y1;  ///< the cell of column 1, row 0
  long double L;       ///< the vessel's side
};

TReducedBlock Reduced(const TLatticeBlock& block, const TUnits& units) {
  TReducedBlock r{};
  r.A = block.Spacing / units.Length;
  r.H = block.RowStep / units.Length;
  r.X1 = (block.Left + block.Spacing) / units.Length;
  r.Y1 = (block.RowStep + block.Bottom) / units.Length;
  r.L = DravikCore::ConstL / units.Length;
  return r;
}

std::string DataFileText(const TUnits& units, std::uint64_t seed) {
  using namespace DravikCore;
  const long double l = ConstL / units.Length;
  std::ostringstream out;
  out << "Dravik start: " << (StartFormKind == kRectangle ? "rectangle" : "letter P") << ", "
      << ConstN << " molecules, seed " << seed
      << "; LJ units: sigma = r0, epsilon = U0/4, mass = M\n\n"
      << ConstN << " atoms\n1 atom types\n\n"
      << "0 " << Num(l) << " xlo xhi\n0 " << Num(l) << " ylo yhi\n-0.5 0.5 zlo zhi\n\n"
      << "Masses\n\n1 1\n\nAtoms # atomic\n\n";
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    out << k << " 1 " << Num(Atoms[k].X / units.Length) << ' ' << Num(Atoms[k].Y / units.Length)
        << " 0\n";
  }
  out << "\nVelocities\n\n";
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    out << k << ' ' << Num(Atoms[k].VX / units.Velocity) << ' ' << Num(Atoms[k].VY / units.Velocity)
        << " 0\n";
  }
  return out.str();
}

/// The script's commands that build the block and draw the velocities in
/// LAMMPS: the lattice of the program's initial configuration, and its
/// velocity rule with the program's random generator replaced by a hash of
/// the pair number and the seed, so that every process count gives the same
/// start.
std::string LatticeCommands(const TLatticeBlock& block, const TReducedBlock& r, const TUnits& units,
                            std::uint64_t seed) {
  using namespace DravikCore;
  const std::int32_t columns = block.Columns, rows = block.Rows, b = block.LegColumns;
  const long double rowRatio = 2 * r.H / r.A;
  // Lattice points fall at (I + origin + basis) * spacing: the origin's
  // fraction puts a point on the first molecule of the block.
  const long double ox = r.X1 / r.A - std::floor(r.X1 / r.A);
  const long double oy = r.Y1 / (2 * r.H) - std::floor(r.Y1 / (2 * r.H));
  // Region edges a quarter spacing and half a row from the nearest cells.
  const auto x = [&](long double column) { return Num(r.X1 + (column - 1) * r.A); };
  const auto y = [&](long double row) { return Num(r.Y1 + row * r.H); };
  const std::string xlo = x(0.75L), xhi = x(columns + 0.75L);
  const std::string ylo = y(-0.5L), yhi = y(rows - 0.5L);
  // The program's speed: the start kinetic energy of every molecule.
  const long double w = std::sqrt(2 * StartFullEk * ConstU0 / ConstM) / units.Velocity;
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
  if (StartFormKind == kRectangle) {
    out << "# The rectangle: " << columns << " columns by " << rows << " rows.\n"
        << "region block block " << xlo << ' ' << xhi << ' ' << ylo << ' ' << yhi
        << " -0.5 0.5 units box\n";
  } else {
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
  const std::string col = "(round((x-v_x1)/v_a-0.5*(" + row + "%2))+1)";
  if (StartFormKind == kRectangle) {
    out << "# numbered along the rows\n"
        << "variable k atom \"" << columns << "*" << row << "+" << col << "\"\n";
  } else {
    const std::int64_t side = 4 * static_cast<std::int64_t>(b);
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
  std::string q = "((ceil(v_k/2)+" +
                  std::to_string(seed % static_cast<std::uint64_t>(LammpsHashModulus)) + ")%" + M +
                  ")";
  for (int i = 0; i < 4; ++i) q = "((" + q + "^2+" + kRounds[i] + ")%" + M + ")";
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

std::string ScriptText(const TLammpsOptions& options, const TLatticeBlock& block,
                       const TUnits& units, const TLammpsDeckSummary& deck,
                       const std::vector<std::string>& notCarried) {
  using namespace DravikCore;
  const TReducedBlock r = Reduced(block, units);
  const long double dt = StartDeltaTime / units.Time;
  const std::int32_t every = options.Run.Every;
  const long double diagonal = r.L * std::sqrt(2.0L);
  const bool fullRange = deck.Cutoff > diagonal;
  // Neighbours a molecule can have: every other one when the cut-off spans the
  // vessel, else about the lattice's density over the cut-off's disc with its
  // skin of 0.3, with a fifth to spare.
  const long double disc = 3.14159265358979323846L * (deck.Cutoff + 0.3L) * (deck.Cutoff + 0.3L);
  const long double perAtom = fullRange ? block.Count : std::ceil(1.2L * disc / (r.A * r.H));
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

std::string Extract(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t begin = text.find(from);
  const std::size_t end = text.find(to, begin == std::string::npos ? 0 : begin);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return text.substr(begin, end - begin);
}

}  // namespace

TLammpsOptions ParseLammpsOptions(const std::vector<std::string>& args, char separator) {
  TLammpsOptions options;
  std::vector<std::string> rest;
  bool folder = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      options.Help = true;
      return options;
    }
    if (arg == "--cutoff") {
      if (i + 1 >= args.size()) throw EUsageError("параметру --cutoff нужно значение");
      options.Cutoff = CutoffValue(args[++i], separator);
    } else if (arg.rfind("--cutoff=", 0) == 0) {
      options.Cutoff = CutoffValue(arg.substr(9), separator);
    } else {
      if (arg == "-o" || arg == "--output" || arg.rfind("--output=", 0) == 0) folder = true;
      rest.push_back(arg);
    }
  }
  if (!folder) throw EUsageError("не указана папка: -o ПАПКА");
  options.Run = ParseOptions(rest, separator);
  return options;
}

std::string LammpsHelpText(char separator) {
  std::ostringstream out;
  out << "Использование: dravik-lammps -o ПАПКА [параметры]\n"
         "\n"
         "Пишет в ПАПКУ тот же опыт для LAMMPS: входной файл "
      << LammpsScriptName << " и файл данных\n"
      << LammpsDataName
      << " со стартом программы (положения и скорости молекул при\n"
         "том же зерне). Единицы LJ: sigma = r0, epsilon = U0/4, масса M; пара lj/cut,\n"
         "двумерный сосуд с упругими стенками, схема Верле с базовым шагом, вывод\n"
         "энергий. Больше "
      << LammpsDataMaxMolecules
      << " молекул программа не расставляет сама: блок и скорости\n"
         "по тому же правилу строит LAMMPS. Что не переносится (нагрев стенками,\n"
         "другие шаги и схемы, жидкость и газ, поверхность), сказано в файле.\n"
         "\n"
         "Запуск: cd ПАПКА && lmp -in "
      << LammpsScriptName << "  или  mpirun -np 8 lmp -in " << LammpsScriptName << "\n";
  out << Extract(HelpText(separator), "\nНачальные параметры:", "\nЗапись:");
  out << "\nОпыт:\n"
         "  -o, --output ПАПКА          папка, обязательна (создаётся)\n"
         "  --cycles N                  циклов программы; LAMMPS делает N - 1 шагов\n"
         "                              (первый цикл программы идёт с шагом 0)\n"
         "  --every K                   строка энергий LAMMPS каждые K шагов\n"
         "  --seed S                    зерно старта (по умолчанию от часов)\n"
         "  --cutoff R                  обрезка lj/cut в единицах r0 (по умолчанию\n"
         "                              за диагональю сосуда: без обрезки)\n"
         "  -f, --force                 перезаписать файлы в папке\n"
         "  -h, --help                  эта справка\n";
  return out.str();
}

TLatticeBlock StartBlock() {
  using namespace DravikCore;
  TLatticeBlock block;
  if (StartFormKind == kRectangle) {
    const std::int64_t n = RoundToInt32(std::sqrt(ConstN / 2.0L));
    const std::int64_t count = 2 * n * n;
    if (count > std::numeric_limits<std::int32_t>::max()) DravikBase::RaiseInvalidOperation();
    block.Count = static_cast<std::int32_t>(count);
    block.Columns = static_cast<std::int32_t>(2 * n);
    block.Rows = static_cast<std::int32_t>(n);
  } else {
    const std::int32_t b = RoundToInt32(std::sqrt(8.0L * ConstN / 5) / 4);
    const long double side = 4.0L * b;
    block.Count = RoundToInt32(side * side * 5 / 8);
    block.Columns = block.Rows = 4 * b;
    block.LegColumns = b;
  }
  block.Spacing = ConstC * ConstR0;
  block.RowStep = std::sqrt(block.Spacing * block.Spacing - block.Spacing * block.Spacing / 4);
  block.Left = (ConstL - block.Columns * block.Spacing) / 2;
  block.Bottom = (ConstL - block.Rows * block.Spacing) / 2;
  return block;
}

TLammpsDeckSummary WriteLammpsDeck(const TLammpsOptions& options, char separator) {
  using namespace DravikCore;
  TLammpsDeckSummary deck;
  deck.Seed = options.Run.Seed ? *options.Run.Seed : ClockSeed();
  deck.Steps = options.Run.Cycles - 1;
  const std::filesystem::path folder(options.Run.Output);
  try {
    // The intake as at Start, from the options as the headless window serves
    // them; then the start as the set-up makes it.
    THeadlessWindow window(options.Run, separator, deck.Seed);
    DravikRun::TRunController controller(window);
    controller.ReadParameters();
    // The rule of the program's Start; LAMMPS, too, keeps no molecule outside
    // its box.
    if (const std::string problem = BlockPlacementProblem(); !problem.empty()) {
      throw ERecordError(problem);
    }
    const TLatticeBlock block = StartBlock();
    const TUnits units = ModelUnits();
    deck.Molecules = block.Count;
    deck.DataFile = block.Count <= LammpsDataMaxMolecules;
    if (deck.DataFile) {
      SeedRandom(deck.Seed);
      InitAtoms();
    }
    deck.Cutoff =
        options.Cutoff ? *options.Cutoff : std::ceil(ConstL / units.Length * std::sqrt(2.0L)) + 1;
    const TNotCarried notes = NotCarriedOf(options.Run);
    deck.NotCarried = notes.User;

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      throw ERecordError("не создать папку «" + folder.string() + "»: " + error.message());
    }
    // Both names are checked before anything is written: a data file
    // without a deck's data is still checked, since the script's
    // -var start data would read it as this deck's start and it goes.
    const std::filesystem::path dataName = folder / LammpsDataName;
    TDeckFile data(dataName.string(), options.Run.Force);
    TDeckFile script((folder / LammpsScriptName).string(), options.Run.Force);
    if (deck.DataFile) data.Write(DataFileText(units, deck.Seed));
    script.Write(ScriptText(options, block, units, deck, notes.Script));
    if (deck.DataFile) {
      CommitDeck({&data, &script});
    } else {
      CommitDeck({&script});
      std::filesystem::remove(dataName, error);
      if (error) {
        throw ERecordError("не удалить прежний «" + dataName.string() + "»: " + error.message());
      }
    }
  } catch (const DravikBase::EFloatError& error) {
    throw ERecordError(std::string("старт не построен: «") + error.what() + "»");
  } catch (const DravikBase::EOutOfMemory& error) {
    throw ERecordError(error.what());
  } catch (const DravikBase::EConvertError& error) {
    throw ERecordError(error.what());
  }
  return deck;
}

}  // namespace DravikRecord
