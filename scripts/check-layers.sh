#!/usr/bin/env bash
# Checks that every project include points down the floors or within its own
# folder: base <- model <- render <- run <- record <- app, plot on base alone,
# and the LAMMPS exporter on the recorder's command line, which nothing
# includes. Tests, benchmarks, tools and fuzz targets stand on the floors
# (and the reference model) but never include one another's headers; every
# test folder may include the shared test support (tests/support), and only
# that.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed_for() {
  case $1 in
    base) echo "base" ;;
    model) echo "base model" ;;
    render) echo "base model render" ;;
    run) echo "base model render run" ;;
    plot) echo "base plot" ;;
    record) echo "base model render run plot record" ;;
    # The exporter reads the model through the run's intake, on the
    # recorder's options and headless window.
    lammps) echo "base model run record lammps" ;;
    # The window records its runs with the recorder's writer.
    app) echo "base model render run plot record app" ;;
    # The reference model stands on the model; the opening values it hands
    # the tests go through the run's own intake.
    reference) echo "base model render run reference" ;;
    *) return 1 ;;
  esac
}

status=0
while IFS= read -r file; do
  top=${file%%/*}
  case $top in
    tests)
      sub=${file#tests/}; sub=${sub%%/*}
      allowed="$(allowed_for "$sub" || echo "base model render run plot record app") reference"
      allowed="$allowed tests/$sub tests/support"
      # The recorder's tests run the exporter too, on the same temporary folders.
      [ "$sub" = record ] && allowed="$allowed lammps" ;;
    bench | tools | fuzz)
      allowed="base model render run plot record app reference $top" ;;
    *)
      allowed=$(allowed_for "$top") || continue ;;
  esac
  while IFS= read -r inc; do
    target=${inc%/*}
    case $target in tests/*) ;; *) target=${target%%/*} ;; esac
    ok=0
    for a in $allowed; do [ "$target" = "$a" ] && ok=1; done
    if [ $ok -eq 0 ]; then
      echo "$file: includes \"$inc\", outside what $top may see ($allowed)"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  # A project include names its folder, so the floor shows at each include.
  if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+"' "$file"; then
    echo "$file: an include without its folder"
    status=1
  fi
done < <(git ls-files '*.h' '*.cpp')
exit $status
