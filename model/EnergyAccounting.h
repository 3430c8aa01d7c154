// Internal to the model: the energy pass of the accounting, shared by the
// initial configuration and CountEnergies.
#pragma once

#include <cstdint>

#include "model/DravikCore.h"
#include "model/PairScratch.h"

namespace DravikCore {

/// Sets out[k], for the molecules k in [from, to), to the sum of row k of
/// u, a triangle of upper rows: the potentials of the pairs (k, j > k), the
/// partners in increasing order, as the energy pass takes them. Rows are
/// summed four side by side, each in its own order.
void SumUpperRows(const long double* u, std::int32_t n, std::int32_t from, std::int32_t to,
                  long double* out);

/// Adds to ep[k], for the molecules k in [from, to), their potentials with
/// the partners below k, one by one in increasing order of the partner,
/// read from u, a triangle of upper rows (pair (j, k), j < k, at
/// UpperIndex(n, j, k)).
void AddLowerFromUpperRows(const long double* u, std::int32_t n, std::int32_t from, std::int32_t to,
                           long double* ep);

/// The energy and phase accounting of the current fields of Atoms: the
/// totals, the speed sums and each molecule's liquid/gas count, without the
/// potential-energy window.
void AccountEnergies();

}  // namespace DravikCore
