// A phase count by clusters, beside the liquid/gas rule of the accounting.
//
// The rule classes a molecule by its own energy, so the fast molecules of a
// dense liquid count as gas and the slow ones of a hot fluid as liquid. Here
// two molecules closer than a linking distance are linked, and the linked
// groups are the clusters: a molecule belongs to the condensed part when its
// cluster has at least a set number of molecules, and to the rest otherwise.
// The links are found on a grid of cells smaller than the linking distance
// over the occupied part of the vessel: the molecules of one cell are linked
// as they are, and only molecules of nearby cells are compared, so the cost
// grows with the number of molecules, not with its square, however they
// crowd, and the model's own pair passes stay as they are. A molecule that
// escaped the vessel stands alone, wherever it went.
#pragma once

#include <cstdint>
#include <vector>

namespace DravikCore {

/// The linking distance by default, in units of r0, and the least cluster
/// size that counts as condensed.
inline constexpr long double DefaultLinkDistance = 1.5L;
inline constexpr std::int32_t DefaultMinClusterSize = 5;

struct TClusterCount {
  std::int32_t Clusters = 0;   ///< clusters of every size, single molecules included
  std::int32_t Largest = 0;    ///< molecules in the largest cluster
  std::int32_t Condensed = 0;  ///< molecules in clusters of at least the least size
  std::int32_t Rest = 0;       ///< the other molecules
  /// Molecules out of the vessel's region (as the walls judge an escape) or
  /// whose position is no number: each stands alone, among the rest.
  std::int32_t Outside = 0;
  long double CondensedEk = 0;  ///< kinetic energy of the condensed molecules
  long double RestEk = 0;       ///< kinetic energy of the rest
  /// Per molecule: 1 when it belongs to the condensed part (ConstN + 1 entries).
  std::vector<std::uint8_t> InCondensed;

  /// Kinetic temperatures as the indicators give them, Ek / (count * ConstK);
  /// 0 for an empty part.
  long double CondensedTemperature() const;
  long double RestTemperature() const;
};

/// Clusters of the molecules 1..ConstN at their current positions, linked
/// when closer than linkDistance (a length, not in r0), and the kinetic
/// energies of the parts from the current velocities. A molecule out of the
/// vessel's region [-ConstL, 2 ConstL]^2, or whose position is no number,
/// stands alone.
TClusterCount CountClusters(long double linkDistance, std::int32_t minSize);

/// The same with the default linking distance (1.5 r0) and least size.
TClusterCount CountClusters();

}  // namespace DravikCore
