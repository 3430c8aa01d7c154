#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Dravik.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
dravik_install_packages
dravik_build build
# The shipped parameter texts use a decimal comma: read numbers in a Russian
# numeric locale unless the user chose one. Set for the program only (env),
# so this shell does not try to switch to a locale it may not have.
exec env -u LC_ALL LC_NUMERIC="${LC_NUMERIC:-ru_RU.UTF-8}" ./build/app/dravik "$@"
