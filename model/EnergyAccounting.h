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

/// Continues out[k], for the molecules k in [from, to), with row k of u
/// over the partners j in [max(k + 1, first), last), in increasing order:
/// the sums of SumUpperRows, taken a stretch of partners at a time (out[k]
/// starting at 0), are the same values.
void ContinueUpperRows(const long double* u, std::int32_t n, std::int32_t from, std::int32_t to,
                       std::int32_t first, std::int32_t last, long double* out);

/// Adds to ep[k], for the molecules k in [from, to), their potentials with
/// the partners below k, one by one in increasing order of the partner,
/// read from u, a triangle of upper rows (pair (j, k), j < k, at
/// UpperIndex(n, j, k)).
void AddLowerFromUpperRows(const long double* u, std::int32_t n, std::int32_t from, std::int32_t to,
                           long double* ep);

/// Forms the pair sums of the next energy pass (each molecule's potential
/// with its partners above it and with all) at the present positions, from
/// the kept potentials, before a force pass at other positions writes over
/// them; the energy pass takes them while the positions and the pair law
/// are unchanged. Does nothing when no kept potential matches; raises no
/// floating-point flag, and keeps nothing when it met one or a stop.
void FormPairSumsAhead();

/// The energy and phase accounting of the current fields of Atoms: the
/// totals, the speed sums and each molecule's liquid/gas count, without the
/// potential-energy window.
void AccountEnergies();

}  // namespace DravikCore
