#!/usr/bin/env bash
# Builds the tree once with the tests left out and once with the window left
# out, so that every build option keeps building. The window-less build runs
# its tests too: nothing below the window may need it. It also leaves out the
# x87 row loops of the force pass, so that the portable loops are the ones
# its tests check against the reference.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
dravik_install_packages
dravik_use_ccache

cmake -S . -B build-notests -G Ninja -DCMAKE_BUILD_TYPE=Release "${DRAVIK_LAUNCHER[@]}" \
  -DDRAVIK_BUILD_TESTS=OFF
cmake --build build-notests

cmake -S . -B build-noapp -G Ninja -DCMAKE_BUILD_TYPE=Release "${DRAVIK_LAUNCHER[@]}" \
  -DDRAVIK_BUILD_APP=OFF -DDRAVIK_X87_KERNEL=OFF
cmake --build build-noapp
ctest --test-dir build-noapp --output-on-failure -j2 --timeout 600
