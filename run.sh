#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Dravik.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
dravik_install_packages
dravik_build build
exec ./build/app/dravik "$@"
