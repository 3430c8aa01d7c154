#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (build-fuzz) and runs each
# from its seed corpus for a while; a finding fails the run and leaves its
# input in build-fuzz/findings/.
#
#   scripts/fuzz.sh             each target for 60 s
#   scripts/fuzz.sh SECONDS     each target for SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

seconds=${1:-60}
targets=(fuzz_text_convert fuzz_plot_build)
# Longest input of each: texts as long as a field holds with room to spare
# (the checking grammar is a recursive regular expression), files of some
# twenty-five rows.
declare -A max_len=([fuzz_text_convert]=512 [fuzz_plot_build]=4096)

dravik_install_extra cmake ninja-build clang libclang-rt-dev
dravik_use_ccache
# Only the plain libraries: no window, no tests.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${DRAVIK_LAUNCHER[@]}" \
  -DCMAKE_CXX_COMPILER=clang++ -DDRAVIK_FUZZ=ON -DDRAVIK_BUILD_APP=OFF -DDRAVIK_BUILD_TESTS=OFF
cmake --build build-fuzz --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
  # New inputs go to a corpus of the build; the seeds in the tree stay as
  # they are.
  mkdir -p "build-fuzz/corpus/$target"
  echo "fuzz: $target for $seconds s"
  build-fuzz/fuzz/$target -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
    "build-fuzz/corpus/$target" "fuzz/corpus/$target"
done
