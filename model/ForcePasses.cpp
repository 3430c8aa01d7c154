// The force passes: every pair once, on one thread or shared by several
// without changing any sum.
//
// How threads share a pass. A molecule's force is one running sum over its
// partners in increasing order: first the partners below it (it receives
// their contributions as the column side of their pairs), then those above
// it (the row side of its own pairs). The molecules are cut into bands of
// consecutive numbers, and the pairs into tiles: tile (i, j), i <= j, holds
// the pairs of a molecule of band i (its row) with a higher-numbered one of
// band j (its column). A tile adds to its columns' sums and continues its
// rows' sums, as a single thread does, once
// - the tile left of it, (i, j - 1), is done: its rows' sums have reached
//   band j; and
// - the tile above it, (i - 1, j), is done: its columns have received the
//   rows of every band before i.
// On the diagonal the second rule is what makes a band's sums complete
// below it before its rows start. So every sum takes the partners in the
// one order a single thread takes them, and the result is the same bit for
// bit for every thread count. The tiles are handed out in turn, one
// anti-diagonal after the other, and a thread waits, if need be, for the
// two tiles before its own; a thread that has done a tile goes on with the
// next tile of the same band instead when that one can start at once, so
// that the band's sums stay in its cache. The work goes to whichever thread
// is free, and no contribution is stored to be added again.
#include "model/ForcePasses.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <thread>

#include "model/EnergyAccounting.h"
#include "model/PairWorkers.h"
#include "model/PassProgress.h"
#ifdef DRAVIK_X87_KERNEL
#include "model/ForceKernelX87.h"
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace DravikCore {

namespace {

TRowLoop gRowLoop = X87RowLoopBuilt() ? TRowLoop::X87 : TRowLoop::Portable;

#ifdef DRAVIK_X87_KERNEL
// The law constants and every position of a pass split into exact double
// pairs for the x87 row loops; false when one of them has no exact split,
// or the least distance so far is a NaN, and the pass then takes the
// portable loops.
bool PrepareX87(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double least,
                TX87Row& row) {
  if (std::isnan(least)) return false;
  const long double constants[6] = {law.R06, law.Attract, law.Repel, law.R012, law.MinusU0, law.U0};
  for (int c = 0; c < 6; ++c)
    if (!SplitExactly(constants[c], row.Law[2 * c], row.Law[2 * c + 1])) return false;
  return SplitPositions(s.X, s.Y, n, s.Split);
}
#endif

// What every piece of one pass works on: the scratch's positions and forces,
// the molecule count, the pair law, and where the pair potentials and their
// row sums are kept (null when they are not). Each piece takes these into
// locals first, so that its loops are the same code as with the values
// passed one by one.
struct TPassContext {
  TPairScratch& s;
  std::int32_t n;
  const TPairLaw& law;
  long double* keptU;
  long double* rowSums;
  // The split law of the x87 row loops, or null for the portable loops.
  const void* x87 = nullptr;
};

// The contribution of molecule j to molecule k, where (dx, dy) is k's
// position less j's; the pair's distance is taken into least. The
// contribution of k to j is its exact negative.
// With Keep, the pair's potential is stored at u as well.
template <bool Keep>
inline void Contribution(const TPairLaw& law, long double dx, long double dy, long double& least,
                         long double& cx, long double& cy, long double* u) {
  const long double r = PairDistance(dx, dy);
  if (r < least) least = r;
  long double f;
  if constexpr (Keep) {
    f = law.ForceAndPotential(r, *u);
  } else {
    f = law.Force(r);
  }
  cx = f * dx / r;
  cy = f * dy / r;
}

// What one thread carries from row to row of a pass: the least distance so
// far and, for the x87 row loops, their row record, whose bound follows
// the least.
struct TRowState {
  long double least = 0;
#ifdef DRAVIK_X87_KERNEL
  TX87Row x87{};
#endif

  TRowState(const TPassContext& pass, long double start) : least(start) {
#ifdef DRAVIK_X87_KERNEL
    if (pass.x87 != nullptr) {
      x87 = *static_cast<const TX87Row*>(pass.x87);
      x87.Least = start;
      x87.Bound = DoubleBoundAbove(start);
    }
#else
    (void)pass;
#endif
  }

  long double Least(const TPassContext& pass) const {
#ifdef DRAVIK_X87_KERNEL
    if (pass.x87 != nullptr) return x87.Least;
#endif
    (void)pass;
    return least;
  }
};

// The pairs (a, j) for j in [from, to), from < to, of row a: their
// contributions continue the sum of a held in fx[a], fy[a] and are taken
// from those of the partners.
template <bool Keep>
inline void RowPairs(const TPassContext& pass, TRowState& state, std::int32_t a, std::int32_t from,
                     std::int32_t to) {
  TPairScratch& s = pass.s;
  const TPairLaw& law = pass.law;
  long double* const x = s.X;
  long double* const y = s.Y;
  long double* const fx = s.FX;
  long double* const fy = s.FY;
  const std::int64_t rowBase = UpperIndex(pass.n, a, a + 1) - (a + 1);  // + j: the pair (a, j)
#ifdef DRAVIK_X87_KERNEL
  if (Keep && pass.x87 != nullptr) {
    X87BlockRow(state.x87, s.Split, fx, fy, pass.keptU + rowBase, a, from, to);
    return;
  }
#endif
  const long double xa = x[a];
  const long double ya = y[a];
  long double fxa = fx[a];
  long double fya = fy[a];
  long double least = state.least;
  for (std::int32_t j = from; j < to; ++j) {
    long double cx, cy;
    Contribution<Keep>(law, xa - x[j], ya - y[j], least, cx, cy,
                       Keep ? pass.keptU + (rowBase + j) : nullptr);
    fxa += cx;
    fya += cy;
    fx[j] -= cx;
    fy[j] -= cy;
  }
  state.least = least;
  fx[a] = fxa;
  fy[a] = fya;
}

// The whole pass on one thread, row after row. With Keep, the rows of kept
// potentials are summed four at a time as they are completed, while they
// are still in the cache, for the next energy pass. Returns early, leaving
// the pass unfinished, at a stop request.
template <bool Keep>
long double SinglePass(const TPassContext& pass, long double start) {
  const std::int32_t n = pass.n;
  TRowState state(pass, start);
  TPassCounter progress;
  std::int32_t unsummed = 1;  // the first row not yet summed
  for (std::int32_t k = 1; k < n; ++k) {
    if (StopRequested()) return state.Least(pass);
    RowPairs<Keep>(pass, state, k, k + 1, n + 1);
    progress.Add(n - k);
    if (Keep && k + 1 - unsummed >= 4) {
      SumUpperRows(pass.keptU, n, unsummed, k + 1, pass.rowSums);
      unsummed = k + 1;
    }
  }
  // The rest, with the last molecule's row, which has no pairs.
  if (Keep) SumUpperRows(pass.keptU, n, unsummed, n + 1, pass.rowSums);
  return state.Least(pass);
}

// The bands of a pass shared by parts threads: enough tiles for the threads
// to keep one another busy, none so narrow that the start of a row
// outweighs its pairs, and none so wide that the columns of a tile (their
// positions and force sums, 64 bytes a molecule) leave the core's own cache
// while the tile's rows pass over them. On one thread a pass whose rows fit
// that cache runs row after row (SinglePass); a longer one runs in tiles too.
constexpr int kMaxBands = 128;
constexpr std::int32_t kMinBandWidth = 24;
constexpr std::int32_t kMaxBandWidth = 1024;

int BandCount(std::int32_t n, int parts) {
  const std::int32_t forCache = (n + kMaxBandWidth - 1) / kMaxBandWidth;
  const int wanted = std::min(std::max(parts > 1 ? 8 * parts : 1, forCache), kMaxBands);
  return static_cast<int>(std::clamp<std::int32_t>(n / kMinBandWidth, 1, wanted));
}

// The first molecule of each band, and n + 1 after the last. The first and
// the last three bands are narrower, a quarter, a half and three quarters
// of the others: the few tiles that open a pass, and the few that close it,
// are the ones other threads wait for, and they are short.
void SetBandEdges(std::int32_t n, int bands, std::int32_t* edges) {
  const auto weight = [bands](int i) { return std::min({i + 1, bands - i, 4}); };
  std::int64_t total = 0;
  for (int i = 0; i < bands; ++i) total += weight(i);
  std::int64_t sum = 0;
  for (int i = 0; i <= bands; ++i) {
    edges[i] = 1 + static_cast<std::int32_t>(static_cast<std::int64_t>(n) * sum / total);
    if (i < bands) sum += weight(i);
  }
}

// The tiles in the order the threads take them: by anti-diagonal i + j,
// and along one by band i. Each thread follows the order to the tiles it
// takes, which only ever lie further on.
class TTileOrder {
 public:
  explicit TTileOrder(int bands) : bands_(bands) {}
  int Count() const { return bands_ * (bands_ + 1) / 2; }
  int Row() const { return i_; }
  int Column() const { return t_ - i_; }
  void SeekTo(int index) {
    for (; index_ < index; ++index_) {
      if (++i_ > t_ / 2) {
        ++t_;
        i_ = std::max(0, t_ - bands_ + 1);
      }
    }
  }

 private:
  int bands_;
  int index_ = 0, t_ = 0, i_ = 0;  // tile number index_ is (i_, t_ - i_)
};

// The state one threaded pass shares between its threads: which tiles are
// taken, how far each band's row of tiles is done, and which tile is handed
// out next.
struct TTileBoard {
  int bands = 1;
  std::int32_t edges[kMaxBands + 1] = {};  // band i: molecules [edges[i], edges[i + 1])
  std::atomic<int> done[kMaxBands] = {};   // band i: tiles (i, i) .. (i, i + done - 1) are done
  std::atomic<bool> taken[kMaxBands * kMaxBands] = {};  // tile (i, j) at i * kMaxBands + j
  std::atomic<int> next{0};
  bool spin = true;  // every thread has a processor of its own
};

inline void Relax(bool spin) {
  if (spin) {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
  } else {
    std::this_thread::yield();
  }
}

// One thread's share of a threaded pass: tiles until none is left, or until
// a stop request, at which every thread leaves (a tile it waits for may
// never come). A thread waits only for a tile handed out to it; a tile it
// goes on with is one that can start. So the earliest tile taken and not
// done, in the order of the hand-out, never waits: the tiles before it are
// done.
template <bool Keep>
long double TilePart(const TPassContext& pass, TTileBoard& board, long double start) {
  TRowState state(pass, start);
  TPassCounter progress;
  TTileOrder order(board.bands);
  const int count = order.Count();
  // Whether the tile (i, j) may start: the tile left of it and the one
  // above it are done.
  const auto ready = [&board](int i, int j) {
    return board.done[i].load(std::memory_order_acquire) >= j - i &&
           (i == 0 || board.done[i - 1].load(std::memory_order_acquire) >= j - i + 2);
  };
  // Takes the tile (i, j) unless a thread has: each tile is taken once, by
  // the thread it is handed out to or by the one that did the tile before
  // it in its band, whichever comes first.
  const auto claim = [&board](int i, int j) {
    return !board.taken[i * kMaxBands + j].exchange(true, std::memory_order_relaxed);
  };
  int i = 0, j = -1;
  for (;;) {
    // The next tile of the same band when it can start at once (its rows'
    // sums are in this thread's cache), or else the next one handed out.
    if (!(j >= 0 && j + 1 < board.bands && ready(i, j + 1) && claim(i, j + 1))) {
      for (;;) {
        const int index = board.next.fetch_add(1, std::memory_order_relaxed);
        if (index >= count) return state.Least(pass);
        order.SeekTo(index);
        if (claim(order.Row(), order.Column())) break;
      }
      i = order.Row();
      j = order.Column();
      while (!ready(i, j)) {
        if (StopRequested()) return state.Least(pass);
        Relax(board.spin);
      }
    } else {
      ++j;
    }
    if (StopRequested()) return state.Least(pass);
    const std::int32_t rowStart = board.edges[i];
    const std::int32_t rowEnd = board.edges[i + 1];
    const std::int32_t columnStart = board.edges[j];
    const std::int32_t columnEnd = board.edges[j + 1];
    // The rows' sums of kept potentials go on through the tile's columns,
    // four rows at a time while their potentials are in the cache: the tiles
    // of a band come in column order.
    if (Keep && j == i) std::fill(pass.rowSums + rowStart, pass.rowSums + rowEnd, 0.0L);
    std::int32_t unsummed = rowStart;  // the first row not yet summed
    for (std::int32_t a = rowStart; a < rowEnd; ++a) {
      const std::int32_t from = std::max(a + 1, columnStart);
      if (from < columnEnd) {
        RowPairs<Keep>(pass, state, a, from, columnEnd);
        progress.Add(columnEnd - from);
      }
      if (Keep && a + 1 - unsummed >= 4) {
        ContinueUpperRows(pass.keptU, pass.n, unsummed, a + 1, columnStart, columnEnd,
                          pass.rowSums);
        unsummed = a + 1;
      }
    }
    if (Keep)
      ContinueUpperRows(pass.keptU, pass.n, unsummed, rowEnd, columnStart, columnEnd, pass.rowSums);
    board.done[i].store(j - i + 1, std::memory_order_release);
  }
}

int PassThreads(std::int32_t n) {
  if (n < MinThreadedMolecules) return 1;
  return std::min(PairThreads(), MaxPairThreads);
}

// Returns false when the pass stopped at a stop request.
template <bool Keep>
bool RunForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR,
                  long double* keptU, long double* rowSums) {
  const TPassScope scope(TPassKind::Forces, static_cast<std::int64_t>(n) * (n - 1) / 2);
  for (std::int32_t k = 1; k <= n; ++k) {
    s.FX[k] = 0;
    s.FY[k] = 0;
  }
  const long double start = minR ? *minR : 0;
  TPassContext pass{s, n, law, keptU, rowSums};
#ifdef DRAVIK_X87_KERNEL
  TX87Row x87{};
  if (Keep && gRowLoop == TRowLoop::X87 && s.Split != nullptr && PrepareX87(s, n, law, start, x87))
    pass.x87 = &x87;
#endif
  const int parts = PassThreads(n);
  if (parts < 2 && n <= kMaxBandWidth * 2) {
    const long double least = SinglePass<Keep>(pass, start);
    if (StopRequested()) return false;
    if (minR) *minR = least;
    return true;
  }
  TTileBoard board;
  board.bands = BandCount(n, parts);
  SetBandEdges(n, board.bands, board.edges);
  board.spin = parts <= AvailableCores();
  if (parts < 2) {
    const long double least = TilePart<Keep>(pass, board, start);
    if (StopRequested()) return false;
    if (minR) *minR = least;
    return true;
  }
  // The least distance is a minimum: the same whichever thread sees a pair.
  long double least[MaxPairThreads];
  auto task = [&](int part) { least[part] = TilePart<Keep>(pass, board, start); };
  RunOnThreads(parts, task);
  if (StopRequested()) return false;
  if (minR) *minR = *std::min_element(least, least + parts);
  return true;
}

}  // namespace

bool X87RowLoopBuilt() {
#ifdef DRAVIK_X87_KERNEL
  return true;
#else
  return false;
#endif
}

TRowLoop RowLoop() { return gRowLoop; }

void SetRowLoop(TRowLoop loop) { gRowLoop = X87RowLoopBuilt() ? loop : TRowLoop::Portable; }

bool ForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR) {
  TPotentialCache& cache = s.Cache;
  if (cache.U == nullptr) return RunForcePass<false>(s, n, law, minR, nullptr, nullptr);
  cache.Filled = false;
  if (!RunForcePass<true>(s, n, law, minR, cache.U, cache.RowSums)) return false;
  // A pass that met an error (its routine is about to report it) keeps
  // nothing: the energy pass must meet the error itself.
  if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) return true;
  for (std::int32_t k = 1; k <= n; ++k) {
    cache.X[k] = s.X[k];
    cache.Y[k] = s.Y[k];
  }
  cache.R06 = law.R06;
  cache.R012 = law.R012;
  cache.U0 = law.U0;
  cache.Filled = true;
  return true;
}

TPassProgress PassProgress() {
  TPassProgress progress;
  progress.Kind = static_cast<TPassKind>(detail::PassKindNow.load(std::memory_order_relaxed));
  const auto done = detail::PassUnitsDone.load(std::memory_order_relaxed);
  const auto total = detail::PassUnitsTotal.load(std::memory_order_relaxed);
  progress.Done = std::clamp(static_cast<long double>(done) / total, 0.0L, 1.0L);
  return progress;
}

void AtomForces(long double TAtomRec::*x, long double TAtomRec::*y, long double TAtomRec::*fx,
                long double TAtomRec::*fy, long double* minR) {
  const std::int32_t n = ConstN;
  TPairScratch& s = PairScratchFor(n);
  // A pass away from the present positions writes over the potentials the
  // next energy pass needs: that pass's pair sums are formed first.
  if (x != &TAtomRec::X || y != &TAtomRec::Y) FormPairSumsAhead();
  for (std::int32_t k = 1; k <= n; ++k) {
    s.X[k] = Atoms[k].*x;
    s.Y[k] = Atoms[k].*y;
  }
  long double least = minR ? *minR : 0;
  if (!ForcePass(s, n, TPairLaw::Current(), minR ? &least : nullptr)) throw EStopped();
  if (minR) *minR = least;
  for (std::int32_t k = 1; k <= n; ++k) {
    Atoms[k].*fx = s.FX[k];
    Atoms[k].*fy = s.FY[k];
  }
}

}  // namespace DravikCore
