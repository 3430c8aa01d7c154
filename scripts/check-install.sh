#!/usr/bin/env bash
# Checks the program as the desktop gets it. Builds (in ./build, reused when
# there), installs into a temporary prefix and validates the desktop entry,
# the AppStream data, the icons and the manual page; then builds the Debian
# package, installs it, runs dravik-record --help and the window from it, and
# removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
dravik_install_packages
dravik_install_ci_packages
dravik_build build

app_id=org.dravik.Dravik
tmp=$(mktemp -d)
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600)
installed_package=0
cleanup() {
  if [ $installed_package -eq 1 ]; then "${apt[@]}" purge dravik >/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

echo "== cmake --install into $tmp/root/usr"
prefix=$tmp/root/usr
cmake --install build --prefix "$prefix" >/dev/null
share=$prefix/share

desktop-file-validate "$share/applications/$app_id.desktop"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml"
grep -qx "Icon=$app_id" "$share/applications/$app_id.desktop" || fail "the entry names another icon"
for size in 16 22 24 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -f "$icon" ] || fail "missing $icon"
  # The PNG header's width and height, big-endian, after the signature.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" |
                  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$icon is $w x $h"
done
for program in dravik dravik-record; do
  [ -x "$prefix/bin/$program" ] || fail "missing $prefix/bin/$program"
done
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/dravik-record.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
echo "install tree: valid"

echo "== cpack -G DEB"
if dpkg-query -W -f='${Status}' dravik 2>/dev/null | grep -q 'install ok installed'; then
  fail "a dravik package is installed on this machine already; this check would replace it"
fi
cpack -G DEB --config build/CPackConfig.cmake -B "$tmp/package" >/dev/null
debs=("$tmp"/package/dravik_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package"
deb=${debs[0]}
dpkg-deb --field "$deb" Package Version Depends

installed_package=1
"${apt[@]}" install --no-install-recommends "$deb" >/dev/null
help=$(/usr/bin/dravik-record --help)
usage=${help%%$'\n'*}
[[ $usage == "Использование: dravik-record"* ]] || fail "dravik-record --help printed: $usage"
# The window starts and keeps running until it is ended.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/dravik >/dev/null 2>&1 || status=$?
[ $status -eq 124 ] || fail "the installed dravik ended with status $status instead of running"
echo "package: installs, dravik-record --help and the window run from it"
