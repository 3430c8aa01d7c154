// Internal to the model: the quadratic force passes, shared by the initial
// configuration and the integration schemes.
#pragma once

#include <cstdint>

#include "model/DravikCore.h"
#include "model/PairLaw.h"
#include "model/PairScratch.h"

namespace DravikCore {

/// Forces of every molecule from every other, each unordered pair evaluated
/// once with equal and opposite contributions, every molecule receiving its
/// contributions in increasing order of the partner's number. Reads
/// scratch X, Y; writes scratch FX, FY. When minR is given, every pair
/// distance is taken into it. The pair potentials met on the way are kept
/// for the next energy pass.
void ForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR);

/// The forces on molecules 1..ConstN at the positions held in the fields
/// (x, y) of their records, written to the fields (fx, fy): the positions
/// are gathered into the scratch, the force pass runs, and the forces are
/// scattered back. When minR is given, every pair distance is taken into it.
void AtomForces(long double TAtomRec::*x, long double TAtomRec::*y, long double TAtomRec::*fx,
                long double TAtomRec::*fy, long double* minR);

}  // namespace DravikCore
