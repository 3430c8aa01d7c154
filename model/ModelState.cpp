// The model's process-wide state, zero when the program starts, and the one
// path that puts it back there.
#include <algorithm>

#include "base/MemoryLimits.h"
#include "model/DravikCore.h"
#include "model/PairScratch.h"
#include "model/PairWorkers.h"

namespace DravikCore {

// The step loops run over indices 1 to ConstN, so slot 0 is never touched by them.
TAtom Atoms;
TSquare Square;

std::int32_t ConstN = 0;
std::int32_t SquareCount = 0;
long double ConstL = 0, ConstR0 = 0, ConstC = 0, ConstQ = 0;
long double ConstU0 = 0, ConstM = 0, ConstK = 0;

long double StartFullEk = 0, StartDeltaEk = 0, StartMaxEl = 0;
long double StartDeltaTime = 0, StartStepKindParam = 0;
std::int32_t StartFormKind = 0, StartStepKind = 0;
long double StartStamp = 0, StartFullE = 0;

long double CurrentTime = 0, CurrentDeltaTime = 0, CurrentSysTime = 0;
std::int32_t CurrentCycles = 0;
long double CurrentMinR = 0, CurrentFullEk = 0, CurrentFullEp = 0, CurrentFullEl = 0;
std::int32_t CurrentPhase1Count = 0, CurrentPhase2Count = 0;
long double CurrentPhase1Ek = 0, CurrentPhase2Ek = 0;
long double CurrentSpeedSum = 0, CurrentSpeedSquareSum = 0;
long double CurrentLength = 0;
long double EpWindowSum = 0, EpWindowTotal = 0;
long double LengthWindowSum = 0, LengthWindowTotal = 0;
std::int32_t CurrentCollisions = 0, CurrentError = 0;
long double CurrentWallMomentum = 0;
long double MassCenterX = 0, MassCenterY = 0;
// A squared distance, written by CommitStep: a largest move of (3, 4) gives 25, so compare it with
// squared limits.
long double CurrentMaxShiftSquare = 0;
std::int32_t CurrentOutside = 0;

// Zero means no lid: PredictLid then returns before it divides by ConstLidMass, which is zero here
// too.
std::int32_t StartLid = 0;
long double ConstLidMass = 0, ConstLidPressure = 0;
long double LidY = 0, LidVY = 0, NextLidY = 0, NextLidVY = 0;
long double CurrentLidE = 0, StartLidE = 0;

// A side below 1 gives an empty grid with side_ 0; a side of 3 gives 9 zeroed cells. side_ is set
// last, so it keeps its old value if assign throws.
void TSquare::SetSide(std::int64_t side) {
  if (side < 1) side = 0;
  cells_.assign(static_cast<std::size_t>(side * side), 0);
  side_ = side;
}

void TSquare::Clear() { std::fill(cells_.begin(), cells_.end(), std::uint8_t{0}); }

// Each variable defined above is zeroed here by hand, so a new one needs its own line or it
// carries over into the next run.
void ResetModel() {
  Atoms.clear();
  Atoms.shrink_to_fit();
  Square.SetSide(0);
  // Pointers taken from the scratch view dangle after this; the next PairScratchFor finds an empty
  // store and sizes it anew.
  ReleasePairScratch();
  ConstN = SquareCount = 0;
  ConstL = ConstR0 = ConstC = ConstQ = ConstU0 = ConstM = ConstK = 0;
  StartFullEk = StartDeltaEk = StartMaxEl = StartDeltaTime = StartStepKindParam = 0;
  StartFormKind = StartStepKind = 0;
  StartStamp = StartFullE = 0;
  CurrentTime = CurrentDeltaTime = CurrentSysTime = 0;
  CurrentCycles = 0;
  CurrentMinR = CurrentFullEk = CurrentFullEp = CurrentFullEl = 0;
  CurrentPhase1Count = CurrentPhase2Count = 0;
  CurrentPhase1Ek = CurrentPhase2Ek = CurrentSpeedSum = CurrentSpeedSquareSum = 0;
  CurrentLength = 0;
  EpWindowSum = EpWindowTotal = LengthWindowSum = LengthWindowTotal = 0;
  CurrentCollisions = CurrentError = 0;
  CurrentWallMomentum = 0;
  MassCenterX = MassCenterY = 0;
  CurrentMaxShiftSquare = 0;
  CurrentOutside = 0;
  StartLid = 0;
  ConstLidMass = ConstLidPressure = 0;
  LidY = LidVY = NextLidY = NextLidVY = 0;
  CurrentLidE = StartLidE = 0;
  SeedRandom(0);
  ClearStopRequest();
  // SetPairThreads clamps the count to at least 1, which covers a core count reported as 0.
  // Workers already started stay alive; only the number asked for changes.
  SetPairThreads(AvailableCores());
  DravikBase::SetMemoryLimitsProvider(nullptr);
}

}  // namespace DravikCore
