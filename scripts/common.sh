# Shared by run.sh and test.sh: installs the Debian packages the build needs
# (apt-get as root, sudo otherwise) and configures and builds a Release build.

DRAVIK_PACKAGES=(g++ cmake ninja-build qt6-base-dev libgtest-dev fonts-liberation2
                 qt6-translations-l10n libxlsxwriter-dev pkgconf)

# Only the install check of CI needs these: the validators of the desktop
# files, dpkg-shlibdeps for the package's dependencies, man, and lintian for
# the package itself.
DRAVIK_CI_PACKAGES=(desktop-file-utils appstream dpkg-dev man-db lintian xvfb xauth xdotool)

dravik_install_ci_packages() { dravik_install_packages "${DRAVIK_CI_PACKAGES[@]}"; }

# The sanitizer jobs also install ccache: their builds are the longest of CI,
# and a job run again recompiles only what changed.
DRAVIK_SANITIZE_PACKAGES=(ccache)

# Sets DRAVIK_LAUNCHER to the CMake arguments that compile through ccache,
# where it is installed, and nothing otherwise. Paths under the repository
# are hashed relative to it, so that the build folders of the jobs (and
# clones in other places) share the objects they compile alike.
dravik_use_ccache() {
  DRAVIK_LAUNCHER=()
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=$PWD
    DRAVIK_LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
}

# Installs the packages named, by default DRAVIK_PACKAGES, that are missing.
dravik_install_packages() {
  local wanted=("$@") missing=()
  [ $# -gt 0 ] || wanted=("${DRAVIK_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

dravik_build() {
  local dir=$1
  dravik_use_ccache
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${DRAVIK_LAUNCHER[@]}"
  cmake --build "$dir"
}

# Installs the given Debian packages where missing: the extra tools of one CI
# job (a compiler, a runtime), beyond what the two README commands need.
dravik_install_extra() { dravik_install_packages "$@"; }
