#!/usr/bin/env bash
# Checks that every C++ file is formatted as .clang-format says; with --fix,
# formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
dravik_install_extra clang-format
mode=(--dry-run --Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
git ls-files '*.h' '*.cpp' | xargs clang-format "${mode[@]}"
