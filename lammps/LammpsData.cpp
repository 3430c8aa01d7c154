/*
 * Renders the model's current global state as one string, dividing positions and velocities by the
 * scales in units, so InitAtoms must have filled Atoms beforehand.
 */
#include "lammps/LammpsData.h"

#include <sstream>

#include "model/DravikCore.h"

namespace DravikLammps {

namespace {

constexpr std::int32_t kRectangle = 0;

}  // namespace

std::string DataFileText(const TUnits& units, std::uint64_t seed) {
  using namespace DravikCore;
  const long double l = ConstL / units.Length;
  std::ostringstream out;
  // LAMMPS skips the first line as a title, and needs the blank line after each section heading.
  // The thin z slab holds the two-dimensional atoms, all at z = 0.
  out << "Dravik start: " << (StartFormKind == kRectangle ? "rectangle" : "letter P") << ", "
      << ConstN << " molecules, seed " << seed
      << "; LJ units: sigma = r0, epsilon = U0/4, mass = M\n\n"
      << ConstN << " atoms\n1 atom types\n\n"
      << "0 " << Num(l) << " xlo xhi\n0 " << Num(l) << " ylo yhi\n-0.5 0.5 zlo zhi\n\n"
      << "Masses\n\n1 1\n\nAtoms # atomic\n\n";
  // Counting from 1 lets k serve as the atom ID, which ties each Velocities line to its atom.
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

}  // namespace DravikLammps
