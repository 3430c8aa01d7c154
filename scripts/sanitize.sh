#!/usr/bin/env bash
# Builds the tests with a sanitizer, in a build folder of its own, and runs
# them; any report fails the run.
#
#   scripts/sanitize.sh asan   AddressSanitizer and UndefinedBehaviorSanitizer,
#                              every test, the window's included (build-asan)
#   scripts/sanitize.sh tsan   ThreadSanitizer, every test outside the window:
#                              model, run, render, plot, recorder (build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

usage() {
  echo "usage: $0 asan|tsan" >&2
  exit 2
}
[ $# -eq 1 ] || usage

# Debug line tables for the reports' stacks; optimised as the Release build,
# so the suite takes minutes rather than hours.
common_flags="-O2 -g1 -fno-omit-frame-pointer"
case $1 in
  asan)
    dir=build-asan
    # Division by zero in floating point is left unchecked: the model's
    # floating-point errors are the flags such divisions raise (base/FloatErrors.h).
    # float-cast-overflow is not part of GCC's "undefined" and is asked for.
    # The library's own checks catch an index past a container's size that
    # stays inside its allocation, which the address checks cannot see.
    sanitize="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -D_GLIBCXX_ASSERTIONS"
    app=ON
    targets=(test_base test_model test_run test_render test_plot test_record test_app
             test_app_locale)
    export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    ;;
  tsan)
    dir=build-tsan
    sanitize="-fsanitize=thread"
    # The window is left out: Qt's own threads are not built for the
    # sanitizer, and our threads live below the window.
    app=OFF
    targets=(test_base test_model test_run test_render test_plot test_record)
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
    ;;
  *) usage ;;
esac

dravik_install_packages
dravik_install_extra "${DRAVIK_SANITIZE_PACKAGES[@]}"
dravik_use_ccache
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${DRAVIK_LAUNCHER[@]}" \
  -DDRAVIK_BUILD_APP=$app -DDRAVIK_BUILD_TESTS=ON \
  "-DCMAKE_CXX_FLAGS_RELEASE=$common_flags" "-DCMAKE_CXX_FLAGS=$sanitize" \
  "-DCMAKE_EXE_LINKER_FLAGS=$sanitize"
# The real-input test and the test of the window's ending signals exist
# where Xvfb and xdotool are installed (./test.sh installs them).
# (The list is read whole first: grep -q ends early, and the pipe's writer
# would then fail the pipeline.)
available=$(cmake --build "$dir" --target help)
if [ $app = ON ] && grep -q '^test_app_x11:' <<<"$available"; then
  targets+=(test_app_x11)
fi
if [ $app = ON ] && grep -q '^test_app_end:' <<<"$available"; then
  targets+=(test_app_end)
fi
cmake --build "$dir" --target "${targets[@]}" dravik-record dravik-lammps

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j2 --timeout 1500
