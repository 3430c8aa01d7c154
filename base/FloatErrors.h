// Floating-point errors as exceptions.
//
// Invalid operations, divisions by zero and overflows are errors of the
// program, never silent infinities or NaNs; underflow and inexact results are
// silent. The hardware only records such conditions in its status flags, so a
// checked piece of code clears the flags, runs, and tests them afterwards.
//
// Two traps: an optimising compiler may move a computation whose result is
// only used later past the flag test (pass the result through
// FloatBarrier first, or store it to memory the test cannot see through), and
// a GUI toolkit may leave flags set behind it (clear them right before the
// checked code, with no toolkit call in between).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace DravikBase {

enum class TFloatFault { Invalid, DivideByZero, Overflow };

/// A floating-point error; what() is the message the user sees.
class EFloatError : public std::runtime_error {
 public:
  explicit EFloatError(TFloatFault fault);
  TFloatFault Fault() const { return fault_; }

 private:
  TFloatFault fault_;
};

/// An allocation the machine cannot hold; what() is "Out of memory".
class EOutOfMemory : public std::runtime_error {
 public:
  EOutOfMemory();
};

/// The user-visible text of a fault: "Invalid floating point operation",
/// "Floating point division by zero" or "Floating point overflow".
const char* FloatFaultMessage(TFloatFault fault);

/// Clears the invalid, divide-by-zero, overflow, underflow and inexact flags.
void ClearFloatFlags();

/// Throws EFloatError when an invalid, divide-by-zero or overflow flag is set
/// (and clears the flags first). When several are set, the one that can start
/// a cascade wins: division by zero, then overflow, then invalid (an infinity
/// from the first two often makes a later invalid operation).
void CheckFloatFlags();

/// Sets the invalid flag and throws as CheckFloatFlags does, so an earlier
/// division by zero or overflow that caused it is the one reported.
[[noreturn]] void RaiseInvalidOperation();

/// Forces v to be computed and stored before anything that follows, so a
/// flag test after it sees the flags of its computation.
template <class T>
inline void FloatBarrier(const T& v) {
  asm volatile("" : : "m"(v) : "memory");
}

/// Runs f with the flags cleared right before and tested right after.
template <class F>
inline decltype(auto) FloatChecked(F&& f) {
  ClearFloatFlags();
  if constexpr (std::is_void_v<decltype(f())>) {
    f();
    asm volatile("" : : : "memory");
    CheckFloatFlags();
  } else {
    auto result = f();
    FloatBarrier(result);
    CheckFloatFlags();
    return result;
  }
}

/// Nearest 32-bit integer, ties to even. A value that is not finite or does
/// not fit is an invalid operation (reported as RaiseInvalidOperation does),
/// never a wrapped integer.
std::int32_t RoundToInt32(long double x);

/// Nearest 64-bit integer, ties to even; not finite or out of range is an
/// invalid operation.
std::int64_t RoundToInt64(long double x);

}  // namespace DravikBase
