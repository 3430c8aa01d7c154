#!/usr/bin/env bash
# Checks the program as the desktop gets it. Builds (in ./build, reused when
# there), installs into a temporary prefix and validates the desktop entry,
# the AppStream data, the icons, the manual pages and the documents; then
# builds the Debian package, has lintian check it (any error or warning
# fails), installs it, runs dravik-record --help and the window from it, and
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
for program in dravik dravik-record dravik-lammps; do
  [ -x "$prefix/bin/$program" ] || fail "missing $prefix/bin/$program"
  # The pages are compressed, as Debian keeps them; man reads them so.
  page=$share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "missing $page"
  gzip -t "$page" || fail "$page is no gzip file"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$program(1) renders with warnings: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  [[ $text == *"$program"* ]] || fail "$program(1) renders without the program's name"
done
doc=$share/doc/dravik
for file in copyright changelog.gz README.md experiments.md; do
  [ -s "$doc/$file" ] || fail "missing $doc/$file"
done
zcat "$doc/changelog.gz" | head -1 | grep -q "^dravik (" || fail "changelog.gz is no Debian changelog"
# Every file the installed README and guide link to or show (a relative
# link: no address, no anchor alone) lies beside them.
for text in "$doc/README.md" "$doc/experiments.md"; do
  while read -r target; do
    [ -f "$doc/$target" ] || fail "$(basename "$text") links to $target, not installed beside it"
  done < <(grep -o '](\([^)#:]\+\)\(#[^)]*\)\?)' "$text" | sed 's/^](\([^)#]*\).*$/\1/')
done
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
# The spreadsheet books are written through Debian's libxlsxwriter.
dpkg-deb --field "$deb" Depends | grep -q 'libxlsxwriter' || fail "the package does not depend on libxlsxwriter"

# Every tag down to the pedantic ones is shown; an error or a warning fails.
tags=$(lintian --info --pedantic --tag-display-limit 0 --fail-on none "$deb")
[ -z "$tags" ] || printf '%s\n' "$tags"
if grep -q '^[EW]: ' <<<"$tags"; then fail "lintian reports errors or warnings"; fi
echo "package: lintian clean"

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

# The window as the menu starts it, in locales with a decimal point and with
# a comma and no numeric locale forced: Enter at the opening values starts a
# run, which keeps the program busy, and no error box opens beside the
# window.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/$app_id.desktop)
exec_line=${exec_line// %[fFuU]/}
for lang in C.UTF-8 en_US.UTF-8 de_DE.UTF-8; do
  result=$(env -u LC_ALL -u LC_NUMERIC -u LANGUAGE LANG=$lang QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      '"$exec_line"' >/dev/null 2>&1 &
      program=$!
      window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Dravik$" | head -n1)
      xdotool windowfocus --sync "$window" key Return
      sleep 4
      windows=$(xdotool search --onlyvisible --name "^Dravik$" | wc -l)
      seconds=$(ps -o cputimes= -p $program | tr -d " ")
      kill $program
      echo "$windows $seconds"') || fail "the window did not start under LANG=$lang"
  read -r windows seconds <<<"$result"
  [ "$windows" = 1 ] || fail "LANG=$lang: Start at the opening values opened $((windows - 1)) more window(s), an error box"
  [ "${seconds:-0}" -ge 1 ] || fail "LANG=$lang: no run started at the opening values (${seconds}s of work in 4 s)"
  echo "LANG=$lang: the menu's command runs the opening values at the first Start"
done
