#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Dravik.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
dravik_install_packages
dravik_build build
# The shipped parameter texts use a decimal comma: read numbers in a Russian
# numeric locale unless the user chose one.
if [ -z "${LC_NUMERIC:-}" ]; then
  export LC_NUMERIC=ru_RU.UTF-8
fi
unset LC_ALL
exec ./build/app/dravik "$@"
