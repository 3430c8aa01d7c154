// The x87 row loop of the force pass (GCC inline assembly, x86-64). Each
// pair performs the operations of Contribution and TPairLaw in
// ForcePasses.cpp and PairLaw.h on the same operands: products and sums
// whose operands are swapped are the same values (both are commutative
// bit for bit), and the hi + lo reloads give back the exact 80-bit values.
// The register stack holds at most eight values: the two row sums, and the
// law's powers of r, which is why dx and dy are formed again from the
// positions at the end of a pair instead of being kept.
#include "model/ForceKernelX87.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

namespace DravikCore {

namespace {

// Restores the floating-point flags on leaving a scope: the conversions and
// comparisons that prepare a pass must not raise what the pass itself does
// not raise.
class TKeepFlags {
 public:
  TKeepFlags() { std::fegetexceptflag(&flags_, FE_ALL_EXCEPT); }
  ~TKeepFlags() { std::fesetexceptflag(&flags_, FE_ALL_EXCEPT); }
  TKeepFlags(const TKeepFlags&) = delete;
  TKeepFlags& operator=(const TKeepFlags&) = delete;

 private:
  std::fexcept_t flags_;
};

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// SplitExactly without the saving of the flags.
bool SplitWithinFlags(long double v, double& hi, double& lo) {
  // Beyond 2^1000 a pair distance could pass the double range, which the
  // bound of the least distance needs.
  if (!(std::fabs(v) < 0x1p1000L)) return false;
  hi = static_cast<double>(v);
  // A zero keeps its sign: -0 + -0 is -0, while -0 + +0 is +0.
  lo = hi == 0 ? hi : static_cast<double>(v - hi);
  const long double sum = static_cast<long double>(hi) + static_cast<long double>(lo);
  return SameBits(sum, v);
}

}  // namespace

bool SplitExactly(long double v, double& hi, double& lo) {
  TKeepFlags keep;
  return SplitWithinFlags(v, hi, lo);
}

bool SplitPositions(const long double* x, const long double* y, std::int32_t n, double* split) {
  TKeepFlags keep;
  for (std::int32_t k = 1; k <= n; ++k) {
    if (!SplitWithinFlags(x[k], split[4 * k], split[4 * k + 1]) ||
        !SplitWithinFlags(y[k], split[4 * k + 2], split[4 * k + 3]))
      return false;
  }
  return true;
}

double DoubleBoundAbove(long double v) {
  TKeepFlags keep;
  double d = static_cast<double>(v);
  if (static_cast<long double>(d) < v)
    d = std::nextafter(d, std::numeric_limits<double>::infinity());
  return d;
}

// The body of one pair. On entry %[i] is 16 times the partner's number j,
// the partner's split position is at (%[p], %[i], 2) and the long double
// arrays are at (array, %[i], 1). The stack picture after each step is in
// the comment, top first; the loop's two row sums lie below it throughout.
// Label 3 is the rare test of a new least, which returns to label 2.
#define DRAVIK_PAIR_START                                                                   \
  /* dx, dy and r */                                                                        \
  "fldl (%[p],%[i],2)\n\t"    /* xj.hi */                                                   \
  "faddl 8(%[p],%[i],2)\n\t"  /* xj */                                                      \
  "fldl 96(%[c])\n\t"         /* xk.hi, xj */                                               \
  "faddl 104(%[c])\n\t"       /* xk, xj */                                                  \
  "fsubp %%st, %%st(1)\n\t"   /* dx = xk - xj */                                            \
  "fmul %%st(0), %%st\n\t"    /* dx*dx */                                                   \
  "fldl 16(%[p],%[i],2)\n\t"  /* yj.hi, dx*dx */                                            \
  "faddl 24(%[p],%[i],2)\n\t" /* yj, dx*dx */                                               \
  "fldl 112(%[c])\n\t"        /* yk.hi, yj, dx*dx */                                        \
  "faddl 120(%[c])\n\t"       /* yk, yj, dx*dx */                                           \
  "fsubp %%st, %%st(1)\n\t"   /* dy, dx*dx */                                               \
  "fmul %%st(0), %%st\n\t"    /* dy*dy, dx*dx */                                            \
  "faddp %%st, %%st(1)\n\t"   /* dx*dx + dy*dy */                                           \
  "fsqrt\n\t"                 /* r */                                                       \
  "fldl 128(%[c])\n\t"        /* bound, r */                                                \
  "fcomip %%st(1), %%st\n\t"  /* r */                                                       \
  "ja 3f\n"                   /* bound > r: perhaps a new least */                          \
  "2:\n\t"                    /* the powers of r, as the law takes them */                  \
  "fld %%st(0)\n\t"           /* r, r */                                                    \
  "fmul %%st(0), %%st\n\t"    /* r2, r */                                                   \
  "fld %%st(1)\n\t"           /* r, r2, r */                                                \
  "fmul %%st(1), %%st\n\t"    /* r3 = r*r2, r2, r */                                        \
  "fld %%st(1)\n\t"           /* r2, r3, r2, r */                                           \
  "fmul %%st(0), %%st\n\t"    /* r4, r3, r2, r */                                           \
  "fmul %%st, %%st(1)\n\t"    /* r4, r7 = r3*r4, r2, r */                                   \
  "fmul %%st, %%st(2)\n\t"    /* r4, r7, r6 = r2*r4, r */                                   \
  "fldl 0(%[c])\n\t"                                                                        \
  "faddl 8(%[c])\n\t"       /* R06, r4, r7, r6, r */                                        \
  "fdivp %%st, %%st(3)\n\t" /* r4, r7, a = R06/r6, r */                                     \
  "fldl 16(%[c])\n\t"                                                                       \
  "faddl 24(%[c])\n\t"      /* Attract, r4, r7, a, r */                                     \
  "fdivp %%st, %%st(2)\n\t" /* r4, c = Attract/r7, a, r */                                  \
  "fld %%st(0)\n\t"                                                                         \
  "fmul %%st(0), %%st\n\t"  /* r8, r4, c, a, r */                                           \
  "fld %%st(4)\n\t"         /* r, r8, r4, c, a, r */                                        \
  "fmul %%st(2), %%st\n\t"  /* r5 = r*r4, r8, r4, c, a, r */                                \
  "fmul %%st(1), %%st\n\t"  /* r13 = r5*r8, r8, r4, c, a, r */                              \
  "fxch %%st(1)\n\t"        /* r8, r13, r4, c, a, r */                                      \
  "fmulp %%st, %%st(2)\n\t" /* r13, r12 = r4*r8, c, a, r */                                 \
  "fldl 32(%[c])\n\t"                                                                       \
  "faddl 40(%[c])\n\t"      /* Repel, r13, r12, c, a, r */                                  \
  "fdivp %%st, %%st(1)\n\t" /* d = Repel/r13, r12, c, a, r */                               \
  "faddp %%st, %%st(2)\n\t" /* r12, c + d, a, r */                                          \
  "fldl 48(%[c])\n\t"                                                                       \
  "faddl 56(%[c])\n\t"       /* R012, r12, c + d, a, r */                                   \
  "fdivp %%st, %%st(1)\n\t"  /* b = R012/r12, c + d, a, r */                                \
  "fsubrp %%st, %%st(2)\n\t" /* c + d, a - b, r */                                          \
  "fxch %%st(1)\n\t"         /* a - b, c + d, r */                                          \
  "fldl 64(%[c])\n\t"                                                                       \
  "faddl 72(%[c])\n\t"      /* MinusU0, a - b, c + d, r */                                  \
  "fmulp %%st, %%st(1)\n\t" /* u = (a - b)*MinusU0, c + d, r */                             \
  "fstpt (%[u],%[i],1)\n\t" /* c + d, r */                                                  \
  "fldl 80(%[c])\n\t"                                                                       \
  "faddl 88(%[c])\n\t"                              /* U0, c + d, r */                      \
  "fmulp %%st, %%st(1)\n\t" /* f = (c + d)*U0, r */ /* cx = f*dx/r, with dx formed again */ \
  "fldl (%[p],%[i],2)\n\t"                                                                  \
  "faddl 8(%[p],%[i],2)\n\t" /* xj, f, r */                                                 \
  "fldl 96(%[c])\n\t"                                                                       \
  "faddl 104(%[c])\n\t"      /* xk, xj, f, r */                                             \
  "fsubp %%st, %%st(1)\n\t"  /* dx, f, r */                                                 \
  "fmul %%st(1), %%st\n\t"   /* f*dx, f, r */                                               \
  "fdiv %%st(2), %%st\n\t"   /* cx, f, r */                                                 \
  "fldt (%[fx],%[i],1)\n\t"  /* fx[j], cx, f, r */                                          \
  "fsub %%st(1), %%st\n\t"   /* fx[j] - cx, cx, f, r */                                     \
  "fstpt (%[fx],%[i],1)\n\t" /* cx, f, r */

#define DRAVIK_PAIR_MIDDLE                        \
  /* cy = f*dy/r, with dy formed again */         \
  "fldl 16(%[p],%[i],2)\n\t"                      \
  "faddl 24(%[p],%[i],2)\n\t" /* yj, f, r */      \
  "fldl 112(%[c])\n\t"                            \
  "faddl 120(%[c])\n\t"      /* yk, yj, f, r */   \
  "fsubp %%st, %%st(1)\n\t"  /* dy, f, r */       \
  "fmulp %%st, %%st(1)\n\t"  /* f*dy, r */        \
  "fdivp %%st, %%st(1)\n\t"  /* cy */             \
  "fldt (%[fy],%[i],1)\n\t"  /* fy[j], cy */      \
  "fsub %%st(1), %%st\n\t"   /* fy[j] - cy, cy */ \
  "fstpt (%[fy],%[i],1)\n\t" /* cy */

// The rare test: r is below the double bound, so it may be below the least
// distance. A new least is stored, and the bound becomes the double nearest
// to it moved one place up (r is finite and not negative, so adding one to
// the double's bits is the next double up), no less than it.
#define DRAVIK_PAIR_RARE                                 \
  "3:\n\t"                                               \
  "fldt 144(%[c])\n\t"       /* least, r */              \
  "fcomip %%st(1), %%st\n\t" /* r */                     \
  "jbe 2b\n\t"               /* least <= r: unchanged */ \
  "fld %%st(0)\n\t"                                      \
  "fstpt 144(%[c])\n\t" /* least = r */                  \
  "fstl 128(%[c])\n\t"                                   \
  "addq $1, 128(%[c])\n\t"                               \
  "jmp 2b\n"

void X87BlockRow(TX87Row& row, const double* split, long double* fx, long double* fy,
                 long double* u, std::int32_t k, std::int32_t from, std::int32_t to) {
  for (int c = 0; c < 4; ++c) row.Row[c] = split[4 * k + c];
  std::int64_t i = static_cast<std::int64_t>(from) * 16;
  const std::int64_t end = static_cast<std::int64_t>(to) * 16;
  const std::int64_t at = static_cast<std::int64_t>(k) * 16;
  asm volatile(
      "fldt (%[fx],%[k],1)\n\t"  // the row sums: sy, sx under every picture below
      "fldt (%[fy],%[k],1)\n"
      "1:\n\t" DRAVIK_PAIR_START "faddp %%st, %%st(4)\n\t"  // f, r, sy, sx + cx
      DRAVIK_PAIR_MIDDLE
      "faddp %%st, %%st(1)\n\t"  // sy + cy, sx
      "addq $16, %[i]\n\t"
      "cmpq %[end], %[i]\n\t"
      "jb 1b\n\t"
      "jmp 4f\n" DRAVIK_PAIR_RARE
      "4:\n\t"
      "fstpt (%[fy],%[k],1)\n\t"
      "fstpt (%[fx],%[k],1)\n\t"
      : [i] "+r"(i)
      : [p] "r"(split), [c] "r"(&row), [fx] "r"(fx), [fy] "r"(fy), [u] "r"(u), [end] "r"(end),
        [k] "r"(at)
      : "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

}  // namespace DravikCore
