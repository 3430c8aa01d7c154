#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
# The LAMMPS deck's test runs LAMMPS, on one process and through MPI on two;
# the real-input test clicks with xdotool on an Xvfb display. The spreadsheet
# files are read back by readers that are not their writer: openpyxl and
# gnumeric's ssconvert, the latter in a Russian locale made from `locales`.
DRAVIK_PACKAGES+=(lammps openmpi-bin xvfb xauth xdotool python3-openpyxl gnumeric locales)
dravik_install_packages
dravik_build build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2 --timeout 600
