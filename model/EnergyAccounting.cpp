// Energy and phase accounting: total kinetic and potential energy, speed
// sums, and the liquid/gas class of every molecule, once per cycle.
#include "model/EnergyAccounting.h"

#include <algorithm>
#include <cfenv>

#include "model/DravikCore.h"
#include "model/PairLaw.h"
#include "model/PairWorkers.h"
#include "model/PassProgress.h"

using DravikBase::CheckFloatFlags;
using DravikBase::ClearFloatFlags;

namespace DravikCore {

namespace {

// Offset of row k (partners 1..k-1) in the lower triangle of pair values.
inline std::int64_t RowOffset(std::int32_t k) {
  return static_cast<std::int64_t>(k - 1) * (k - 2) / 2;
}

// The kept potentials when they were taken at the positions now in scratch
// X, Y for one molecule or more, with Valid[k] telling which; else null.
TPotentialCache* MatchPotentialCache(TPairScratch& s, std::int32_t n, const TPairLaw& law) {
  TPotentialCache& cache = s.Cache;
  if (!cache.Filled || cache.U == nullptr || !(cache.R06 == law.R06) || !(cache.R012 == law.R012) ||
      !(cache.U0 == law.U0)) {
    return nullptr;
  }
  // Bitwise equality of positions: equal values give equal distances (a
  // signed zero only changes signs that are squared away).
  std::int32_t count = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    const bool valid = cache.X[k] == s.X[k] && cache.Y[k] == s.Y[k];
    s.Valid[k] = valid;
    count += valid;
  }
  return count > 0 ? &cache : nullptr;
}

// The highest molecule that left its cached position (0 when none did):
// every row above it is as the force pass summed it.
std::int32_t LastMoved(const TPairScratch& s, std::int32_t n, const TPotentialCache* cache) {
  if (cache == nullptr) return n;
  for (std::int32_t k = n; k >= 1; --k)
    if (!s.Valid[k]) return k;
  return 0;
}

// Whether EpUpper and EpAll were formed ahead at the positions now in
// scratch X, Y and the pair law.
bool AheadMatches(const TPairScratch& s, std::int32_t n, const TPairLaw& law) {
  if (!s.AheadFilled || !(s.AheadR06 == law.R06) || !(s.AheadR012 == law.R012) ||
      !(s.AheadU0 == law.U0))
    return false;
  for (std::int32_t k = 1; k <= n; ++k)
    if (!(s.AheadX[k] == s.X[k] && s.AheadY[k] == s.Y[k])) return false;
  return true;
}

// Rows [from, to): each molecule's potential with its partners above it,
// each pair evaluated once and kept for the partner's lower row.
//
// With a cache, a row whose molecule and partners all still stand where the
// last force pass met them (the rows above lastMoved, the highest molecule
// that has moved) takes the sum that pass formed. In the other rows a pair
// whose two molecules are still in place takes the potential the pass kept,
// and a pair with a moved molecule has its potential computed and written
// over the kept one, so the cache's triangle then holds every pair's
// potential at the present positions for the lower rows to read. Without a
// cache, the potentials go to the lower triangle PairU (or nowhere when it
// did not fit).
void UpperRows(TPairScratch& s, std::int32_t n, const TPairLaw& law, TPotentialCache* cache,
               std::int32_t lastMoved, std::int32_t from, std::int32_t to) {
  const long double* const x = s.X;
  const long double* const y = s.Y;
  long double* const pairU = s.PairU;
  const std::uint8_t* const valid = s.Valid;
  TPassCounter progress;
  for (std::int32_t k = from; k < to; ++k) {
    if (StopRequested()) break;
    progress.Add(n - k);
    long double ep = 0;
    const long double xk = x[k];
    const long double yk = y[k];
    if (cache != nullptr && k > lastMoved) {
      ep = cache->RowSums[k];
    } else if (cache != nullptr) {
      long double* const row = cache->U + (UpperIndex(n, k, k + 1) - (k + 1));  // + j
      const bool kept = valid[k];
      for (std::int32_t j = k + 1; j <= n; ++j) {
        if (!kept || !valid[j]) row[j] = law.Potential(PairDistance(xk - x[j], yk - y[j]));
        ep += row[j];
      }
    } else {
      for (std::int32_t j = k + 1; j <= n; ++j) {
        const long double u = law.Potential(PairDistance(xk - x[j], yk - y[j]));
        ep += u;
        if (pairU) pairU[RowOffset(j) + (k - 1)] = u;
      }
    }
    s.EpUpper[k] = ep;
  }
}

// Molecules [from, to): the potential with all partners, those above
// first, then those below.
void LowerSums(TPairScratch& s, std::int32_t n, const TPairLaw& law, const TPotentialCache* cache,
               std::int32_t from, std::int32_t to) {
  const long double* const x = s.X;
  const long double* const y = s.Y;
  const long double* const pairU = s.PairU;
  long double* const ep = s.EpAll;
  for (std::int32_t k = from; k < to; ++k) ep[k] = s.EpUpper[k];
  TPassCounter progress;
  if (cache != nullptr) {
    AddLowerFromUpperRows(cache->U, n, from, to, ep);
    progress.Add((static_cast<std::int64_t>(to) - 1) * (to - 2) / 2 -
                 (static_cast<std::int64_t>(from) - 1) * (from - 2) / 2);
  } else {
    for (std::int32_t k = from; k < to; ++k) {
      if (StopRequested()) return;
      progress.Add(k - 1);
      long double e = ep[k];
      if (pairU) {
        const long double* row = pairU + RowOffset(k);
        for (std::int32_t j = 1; j < k; ++j) e += row[j - 1];
      } else {
        for (std::int32_t j = 1; j < k; ++j)
          e += law.Potential(PairDistance(x[k] - x[j], y[k] - y[j]));
      }
      ep[k] = e;
    }
  }
}

// Molecules [from, to): kinetic energy and the binding test, whose result
// waits in Bound until the whole pass is done.
void MoleculeEnergies(TPairScratch& s, std::int32_t from, std::int32_t to) {
  const long double m = ConstM;
  const long double* const ep = s.EpAll;
  for (std::int32_t k = from; k < to; ++k) {
    const TAtomRec& a = Atoms[k];
    const long double v2 = a.VX * a.VX + a.VY * a.VY;
    const long double ek = v2 * m / 2;
    s.V2[k] = v2;
    s.Speed[k] = std::sqrt(v2);
    s.Ek[k] = ek;
    s.Bound[k] = ek < -ep[k];
  }
}

// Where parts threads split rows 1..n with equal pair counts, when row k
// holds weight(k) pairs: part t takes [bounds[t], bounds[t + 1]).
template <class Weight>
void SplitRows(std::int32_t n, int parts, Weight weight, std::int32_t* bounds) {
  long double total = 0;
  for (std::int32_t k = 1; k <= n; ++k) total += weight(k);
  bounds[0] = 1;
  long double sum = 0;
  std::int32_t k = 1;
  for (int t = 1; t < parts; ++t) {
    const long double share = total * t / parts;
    while (k <= n && sum < share) sum += weight(k++);
    bounds[t] = k;
  }
  bounds[parts] = n + 1;
}

}  // namespace

void ContinueUpperRows(const long double* u, std::int32_t n, std::int32_t from, std::int32_t to,
                       std::int32_t first, std::int32_t last, long double* out) {
  const auto row = [&](std::int32_t k) { return u + (UpperIndex(n, k, k + 1) - (k + 1)); };  // + j
  std::int32_t k = from;
  // Rows whose stretch is the whole of [first, last), four side by side.
  for (; k + 3 < to && k + 4 <= first; k += 4) {
    const long double* const u0 = row(k);
    const long double* const u1 = row(k + 1);
    const long double* const u2 = row(k + 2);
    const long double* const u3 = row(k + 3);
    long double e0 = out[k], e1 = out[k + 1], e2 = out[k + 2], e3 = out[k + 3];
    for (std::int32_t j = first; j < last; ++j) {
      e0 += u0[j];
      e1 += u1[j];
      e2 += u2[j];
      e3 += u3[j];
    }
    out[k] = e0;
    out[k + 1] = e1;
    out[k + 2] = e2;
    out[k + 3] = e3;
  }
  for (; k < to; ++k) {
    const long double* const r = row(k);
    long double e = out[k];
    for (std::int32_t j = std::max(k + 1, first); j < last; ++j) e += r[j];
    out[k] = e;
  }
}

// Four rows at a time: their partners within the four, row by row, then
// the partners the four share, side by side, so that the loads of one row
// overlap the additions of the others.
void SumUpperRows(const long double* u, std::int32_t n, std::int32_t from, std::int32_t to,
                  long double* out) {
  std::fill(out + from, out + to, 0.0L);
  for (std::int32_t k = from; k < to; k += 4) {
    const std::int32_t end = std::min(k + 4, to);
    ContinueUpperRows(u, n, k, end, k + 1, end, out);
    ContinueUpperRows(u, n, k, end, end, n + 1, out);
  }
}

// The pair (j, k) is in row j, so molecule k's lower partners lie in the
// rows 1..k-1, one in each. The rows are read as they lie, eight at a time,
// and each molecule k takes the eight values of its column in row order:
// the triangle streams through the cache once, and each molecule's sum is
// loaded and stored once per eight partners. (Read down the columns, each
// partner would be a new page and a new cache line.)
void AddLowerFromUpperRows(const long double* u, std::int32_t n, std::int32_t from, std::int32_t to,
                           long double* ep) {
  const auto row = [&](std::int32_t j) { return u + (UpperIndex(n, j, j + 1) - (j + 1)); };  // + k
  // Row j reaches the molecules above it; the last row to reach [from, to):
  const std::int32_t last = to - 2;
  std::int32_t j = 1;
  for (; j + 7 <= last; j += 8) {
    const long double* r[8];
    for (int i = 0; i < 8; ++i) r[i] = row(j + i);
    std::int32_t k = std::max(from, j + 1);
    for (; k < std::min(j + 8, to); ++k) {  // below some of the eight rows
      long double e = ep[k];
      for (int i = 0; i < 7; ++i)
        if (k > j + i) e += r[i][k];
      ep[k] = e;
    }
    for (; k < to; ++k) {
      long double e = ep[k];
      e += r[0][k];
      e += r[1][k];
      e += r[2][k];
      e += r[3][k];
      e += r[4][k];
      e += r[5][k];
      e += r[6][k];
      e += r[7][k];
      ep[k] = e;
    }
  }
  for (; j <= last; ++j) {
    const long double* const r = row(j);
    for (std::int32_t k = std::max(from, j + 1); k < to; ++k) ep[k] += r[k];
  }
}

namespace {

void GatherPositions(TPairScratch& s, std::int32_t n) {
  for (std::int32_t k = 1; k <= n; ++k) {
    s.X[k] = Atoms[k].X;
    s.Y[k] = Atoms[k].Y;
  }
}

int EnergyThreads(std::int32_t n) { return n >= 64 ? std::min(PairThreads(), MaxPairThreads) : 1; }

// EpUpper and EpAll of every molecule at the positions in scratch X, Y,
// taking from the cache what it holds (Valid and lastMoved as found by
// MatchPotentialCache and LastMoved). Leaves them unfinished at a stop
// request. The pair sums of each molecule do not depend on the others', so
// the molecules are shared by the threads, each taking as many pairs.
void FormPairSums(TPairScratch& s, std::int32_t n, const TPairLaw& law, TPotentialCache* cache,
                  std::int32_t lastMoved) {
  const int parts = EnergyThreads(n);
  if (parts >= 2) {
    std::int32_t bounds[MaxPairThreads + 1];
    if (lastMoved > 0) {
      SplitRows(
          n, parts, [n, lastMoved](std::int32_t k) { return k <= lastMoved ? n - k : 0; }, bounds);
      auto upper = [&](int part) {
        UpperRows(s, n, law, cache, lastMoved, bounds[part], bounds[part + 1]);
      };
      RunOnThreads(parts, upper);
    } else {
      UpperRows(s, n, law, cache, lastMoved, 1, n + 1);
    }
    SplitRows(
        n, parts, [](std::int32_t k) { return k - 1; }, bounds);
    auto lower = [&](int part) { LowerSums(s, n, law, cache, bounds[part], bounds[part + 1]); };
    if (!StopRequested()) RunOnThreads(parts, lower);
  } else {
    UpperRows(s, n, law, cache, lastMoved, 1, n + 1);
    if (!StopRequested()) LowerSums(s, n, law, cache, 1, n + 1);
  }
  // Where molecules had moved, the cache now holds the potentials at the
  // present positions for them too, so it no longer matches its key; no
  // later pass needs it (the next force pass writes over it). Where none
  // had, it is as the force pass left it and stays valid: the set-up's
  // energy pass and the first cycle's see the same positions.
  if (cache != nullptr && lastMoved > 0) cache->Filled = false;
}

}  // namespace

void FormPairSumsAhead() {
  const std::int32_t n = ConstN;
  TPairScratch& s = PairScratchFor(n);
  s.AheadFilled = false;
  if (!s.Cache.Filled || s.Cache.U == nullptr) return;
  const TPairLaw law = TPairLaw::Current();
  GatherPositions(s, n);
  TPotentialCache* const cache = MatchPotentialCache(s, n, law);
  if (cache == nullptr) return;
  const TPassScope scope(TPassKind::Energies, static_cast<std::int64_t>(n) * (n - 1));
  // The step that calls this reports its own floating-point errors; an
  // error met here belongs to the energy pass, which then meets it itself.
  std::fexcept_t flags;
  std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  FormPairSums(s, n, law, cache, LastMoved(s, n, cache));
  const bool clean =
      !std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) && !StopRequested();
  std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
  if (!clean) return;
  for (std::int32_t k = 1; k <= n; ++k) {
    s.AheadX[k] = s.X[k];
    s.AheadY[k] = s.Y[k];
  }
  s.AheadR06 = law.R06;
  s.AheadR012 = law.R012;
  s.AheadU0 = law.U0;
  s.AheadFilled = true;
}

void AccountEnergies() {
  const std::int32_t n = ConstN;
  // Each molecule's pairs with those above it, then with those below.
  const TPassScope scope(TPassKind::Energies, static_cast<std::int64_t>(n) * (n - 1));
  const TPairLaw law = TPairLaw::Current();
  TPairScratch& s = PairScratchFor(n);
  GatherPositions(s, n);
  if (!AheadMatches(s, n, law)) {
    s.AheadFilled = false;  // the sums are formed anew, over those formed ahead
    TPotentialCache* const cache = MatchPotentialCache(s, n, law);
    FormPairSums(s, n, law, cache, LastMoved(s, n, cache));
  }
  // A stopped pass leaves the molecules and the totals as they were.
  if (StopRequested()) throw EStopped();
  MoleculeEnergies(s, 1, n + 1);

  for (std::int32_t k = 1; k <= n; ++k) {
    TAtomRec& a = Atoms[k];
    if (s.Bound[k]) {
      a.FreeSteps = 0;
    } else if (a.FreeSteps < std::numeric_limits<std::int32_t>::max()) {
      ++a.FreeSteps;
    }
  }

  long double fullEk = 0, fullEp = 0, phase1Ek = 0, phase2Ek = 0;
  long double speedSum = 0, speedSquareSum = 0;
  std::int32_t phase1Count = 0, phase2Count = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    speedSum += s.Speed[k];
    speedSquareSum += s.V2[k];
    fullEk += s.Ek[k];
    fullEp += s.EpUpper[k];  // each pair once, at its lower-numbered molecule
    if (IsGas(Atoms[k])) {
      ++phase2Count;
      phase2Ek += s.Ek[k];
    } else {
      ++phase1Count;
      phase1Ek += s.Ek[k];
    }
  }
  CurrentFullEk = fullEk;
  CurrentFullEp = fullEp;
  CurrentPhase1Ek = phase1Ek;
  CurrentPhase2Ek = phase2Ek;
  CurrentSpeedSum = speedSum;
  CurrentSpeedSquareSum = speedSquareSum;
  CurrentPhase1Count = phase1Count;
  CurrentPhase2Count = phase2Count;
}

void CountEnergies() {
  ClearFloatFlags();
  AccountEnergies();
  CurrentLidE = LidEnergy();
  EpWindowSum += CurrentFullEp;
  if (CurrentCycles % WindowCycles == 0) {
    EpWindowTotal = EpWindowSum;
    EpWindowSum = 0;
  }
  CheckFloatFlags();
}

}  // namespace DravikCore
