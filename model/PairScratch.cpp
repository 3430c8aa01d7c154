// The scratch memory of the pair passes: one store, sized once per run, and
// the view through which the passes reach it.
#include "model/PairScratch.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

using DravikBase::EOutOfMemory;

namespace DravikCore {

namespace {

// The lower triangle of pair potentials, which only an energy pass that
// matches no kept potentials reads, is kept only within this size. The kept
// potentials themselves (one triangle) are kept wherever the memory check
// finds room for them (see InitAtoms).
constexpr long double kPairTableBudget = 512.0L * 1024 * 1024;

// A table that every pass writes before it reads it. It is mapped straight
// from the system and left as the system gives it, so its pages are taken
// only as a pass first writes them, inside the pass, where a stop request is
// seen; filling hundreds of megabytes up front would hold the set-up for
// seconds, and so would an allocator that marks the whole block as it hands
// it out (a sanitizer's does). Unmapped, it goes back to the system at once.
// It asks for no huge pages (madvise): where only the asking mappings get
// them, a first write waits while the kernel compacts memory for a whole
// huge page, for up to half a second at a time, and a Stop waits with it.
class TTable {
 public:
  TTable() = default;
  TTable(const TTable&) = delete;
  TTable& operator=(const TTable&) = delete;
  TTable(TTable&& other) noexcept { *this = std::move(other); }
  TTable& operator=(TTable&& other) noexcept {
    if (this != &other) {
      Release();
      values_ = std::exchange(other.values_, nullptr);
      bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
  }
  ~TTable() { Release(); }

  void Allocate(std::size_t size) {
    Release();
    if (size == 0) return;
    if (size > std::numeric_limits<std::size_t>::max() / sizeof(long double))
      throw std::bad_alloc();
    const std::size_t bytes = size * sizeof(long double);
    void* mapped =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    values_ = static_cast<long double*>(mapped);
    bytes_ = bytes;
  }
  long double* Data() const { return values_; }

 private:
  void Release() {
    if (values_ != nullptr) ::munmap(values_, bytes_);
    values_ = nullptr;
    bytes_ = 0;
  }
  long double* values_ = nullptr;
  std::size_t bytes_ = 0;
};

struct TScratchStore {
  std::vector<long double> x, y, fx, fy, epUpper, epAll, ek, v2, speed;
  std::vector<std::uint8_t> bound;
  std::vector<double> split;
  std::vector<long double> saved;
  TTable pairU, cacheU;
  std::vector<long double> cacheX, cacheY, cacheRowSums, aheadX, aheadY;
  std::vector<std::uint8_t> valid;
  TPairScratch view;
};

TScratchStore gScratch;

// What the store holds for n molecules, in values of each kind.
struct TLayout {
  std::size_t perMolecule = 0;  // size of each per-molecule array
  std::size_t pairs = 0;        // size of a pair table when kept, else 0
  std::size_t potentials = 0;   // size of a kept-potential triangle, else 0

  long double Bytes() const {
    constexpr long double real = sizeof(long double);
    // Reals: x, y, fx, fy, epUpper, epAll, ek, v2, speed, the cached
    // positions and row sums, the positions of the sums formed ahead, and
    // the saved fields; bytes: bound and valid; four doubles of the split
    // positions.
    return real * perMolecule * (9 + 5 + SavedPerMolecule) + 2.0L * perMolecule +
           4.0L * sizeof(double) * perMolecule + real * (pairs + potentials);
  }
};

TLayout Layout(std::int64_t n, TPairTables tables) {
  TLayout layout;
  layout.perMolecule = static_cast<std::size_t>(n + 1);
  const long double pairs = static_cast<long double>(n) * (static_cast<long double>(n) - 1) / 2;
  const bool keepPairs =
      tables == TPairTables::All && pairs * sizeof(long double) <= kPairTableBudget;
  const bool keepPotentials = tables != TPairTables::None;
  layout.pairs = keepPairs ? static_cast<std::size_t>(pairs) : 0;
  layout.potentials = keepPotentials ? static_cast<std::size_t>(pairs) : 0;
  return layout;
}

}  // namespace

long double PairScratchBytes(std::int64_t n, TPairTables tables) {
  return Layout(n, tables).Bytes();
}

TPairScratch& SizePairScratch(std::int64_t n, TPairTables tables) {
  const TLayout layout = Layout(n, tables);
  ReleasePairScratch();  // the old run's tables go before the new ones come
  try {
    const std::size_t size = layout.perMolecule;
    for (auto* v : {&gScratch.x, &gScratch.y, &gScratch.fx, &gScratch.fy, &gScratch.epUpper,
                    &gScratch.epAll, &gScratch.ek, &gScratch.v2, &gScratch.speed})
      v->assign(size, 0);
    gScratch.bound.assign(size, 0);
    gScratch.split.assign(4 * size, 0);
    gScratch.pairU.Allocate(layout.pairs);
    gScratch.saved.assign(size * SavedPerMolecule, 0);
    gScratch.cacheU.Allocate(layout.potentials);
    for (auto* v : {&gScratch.cacheX, &gScratch.cacheY, &gScratch.cacheRowSums, &gScratch.aheadX,
                    &gScratch.aheadY})
      v->assign(size, 0);
    gScratch.valid.assign(size, 0);
  } catch (const std::bad_alloc&) {
    ReleasePairScratch();
    throw EOutOfMemory();
  }
  TPairScratch& v = gScratch.view;
  v.X = gScratch.x.data();
  v.Y = gScratch.y.data();
  v.FX = gScratch.fx.data();
  v.FY = gScratch.fy.data();
  v.PairU = gScratch.pairU.Data();
  v.EpUpper = gScratch.epUpper.data();
  v.EpAll = gScratch.epAll.data();
  v.Ek = gScratch.ek.data();
  v.V2 = gScratch.v2.data();
  v.Speed = gScratch.speed.data();
  v.Bound = gScratch.bound.data();
  v.Split = gScratch.split.data();
  v.Saved = gScratch.saved.data();
  v.SavedMinR = 0;
  v.Cache = {};
  v.Cache.U = gScratch.cacheU.Data();
  v.Cache.X = gScratch.cacheX.data();
  v.Cache.Y = gScratch.cacheY.data();
  v.Cache.RowSums = gScratch.cacheRowSums.data();
  v.Valid = gScratch.valid.data();
  v.AheadX = gScratch.aheadX.data();
  v.AheadY = gScratch.aheadY.data();
  v.AheadR06 = v.AheadR012 = v.AheadU0 = 0;
  v.AheadFilled = false;
  return v;
}

TPairScratch& PairScratchFor(std::int32_t n) {
  if (gScratch.x.size() == static_cast<std::size_t>(n) + 1) return gScratch.view;
  return SizePairScratch(n);
}

void ReleasePairScratch() { gScratch = TScratchStore{}; }

}  // namespace DravikCore
