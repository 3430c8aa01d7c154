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
/// distance is taken into it. The pair potentials met on the way, and each
/// molecule's sum of them with its partners above it, are kept for the
/// next energy pass. Returns false, with the forces unfinished, when
/// it stopped at a stop request.
bool ForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR);

/// The forces on molecules 1..ConstN at the positions held in the fields
/// (x, y) of their records, written to the fields (fx, fy): the positions
/// are gathered into the scratch, the force pass runs, and the forces are
/// scattered back. When minR is given, every pair distance is taken into it.
/// At a stop request it throws EStopped and writes no field, nor minR.
void AtomForces(long double TAtomRec::*x, long double TAtomRec::*y, long double TAtomRec::*fx,
                long double TAtomRec::*fy, long double* minR);

/// The row loops of the force pass: the x87 ones (built where the
/// DRAVIK_X87_KERNEL option is on) or the portable ones. Both give the same
/// bits; a pass whose positions or law constants have no exact double split
/// takes the portable loops whatever is chosen, and so does a pass that
/// keeps no potentials.
enum class TRowLoop { X87, Portable };
bool X87RowLoopBuilt();
TRowLoop RowLoop();
/// Chooses the row loops of the passes to come (X87 only where built).
void SetRowLoop(TRowLoop loop);

}  // namespace DravikCore
