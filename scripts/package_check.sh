#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package, checks it with lintian, installs it on this machine (as root,
# through apt), runs the installed programs, validates the desktop integration, removes the
# package and checks that nothing of it is left. Meant for CI machines: it installs and
# purges the package `vellora`.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

fail() { echo "package check: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "must run as root (it installs and removes the package)"

deb=$(realpath "$(bash scripts/package.sh "$@")")
debversion=$(dpkg-deb -f "$deb" Version)
# The programs and the AppStream data know the version without the Debian revision.
version=${debversion%-*}
echo "package: $deb ($debversion)"

# --- Debian's policy: no error and no warning (the package's overrides give their reasons)
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
lintian --fail-on error,warning --display-info "$deb" || fail "lintian found errors or warnings"

# --- the package itself
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#')
for path in /usr/bin/vellora /usr/bin/tamrit /usr/bin/pelmor /usr/bin/lbltool \
            /usr/share/vellora/help/index.html /usr/share/vellora/sheets/labelsheets.tsv \
            /usr/share/mime/packages/vellora-label.xml \
            /usr/share/metainfo/io.github.vellora.Vellora.metainfo.xml \
            /usr/share/doc/vellora/copyright /usr/share/doc/vellora/changelog.Debian.gz \
            /usr/share/icons/hicolor/scalable/mimetypes/text-x-vellora-label.svg; do
  grep -qx "$path" <<<"$contents" || fail "$path missing from the package"
done
for program in vellora tamrit pelmor; do
  grep -qx "/usr/share/applications/$program.desktop" <<<"$contents" || fail "no launcher for $program"
  grep -qx "/usr/share/icons/hicolor/scalable/apps/$program.svg" <<<"$contents" || fail "no SVG icon for $program"
  for size in 16 32 48 64 128 256; do
    grep -qx "/usr/share/icons/hicolor/${size}x${size}/apps/$program.png" <<<"$contents" \
      || fail "no ${size}px icon for $program"
  done
done
if grep -v '^/usr/' <<<"$contents" | grep -vqx '/'; then
  fail "files outside /usr: $(grep -v '^/usr/' <<<"$contents" | grep -vx '/' | head -3 | tr '\n' ' ')"
fi
for program in vellora tamrit pelmor lbltool; do
  for man in /usr/share/man/man1 /usr/share/man/en/man1; do
    grep -qx "$man/$program.1.gz" <<<"$contents" || fail "no manual page $man/$program.1.gz"
  done
done
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6core6 libqt6widgets6 fonts-liberation2 qt6-translations-l10n; do
  grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
if grep -q libshp <<<"$depends"; then fail "Depends names libshp, which nothing links: $depends"; fi
[ -s "${BUILD_DIR:-build}/share/vellora/screenshots/vellora.png" ] \
  || fail "the build made no AppStream screenshot (${BUILD_DIR:-build}/share/vellora/screenshots/vellora.png)"
grep -q "<release version=\"$version\"" data/io.github.vellora.Vellora.metainfo.xml \
  || fail "the metainfo has no release entry for $version"

# No path of the build machine in the programs (plain or as the UTF-16 of QStringLiteral).
build_paths_fatal=1
extract=$(mktemp -d)
home=$(mktemp -d)
installed_here=0
# A failed check does not leave the package installed.
cleanup() {
  rm -rf "$extract" "$home"
  if [ "$installed_here" = 1 ] && dpkg-query -W -f='${Status}' vellora 2>/dev/null | grep -q "ok installed"; then
    apt-get purge -y -qq vellora >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$extract"
for f in "$extract"/usr/bin/*; do
  if grep -qaF "$src" "$f" || strings -el "$f" | grep -F "$src" >/dev/null; then
    msg="$(basename "$f") has the source folder $src compiled in"
    [ "$build_paths_fatal" = 1 ] && fail "$msg"
    echo "warning: $msg" >&2
  fi
done

# --- desktop files and AppStream data, as packaged
desktop-file-validate "$extract"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate-tree --no-net "$extract" || fail "appstreamcli validate-tree"

# --- install
if dpkg-query -W -f='${Status}' vellora 2>/dev/null | grep -q "ok installed"; then
  echo "removing an earlier vellora first"
  apt-get purge -y -qq vellora >/dev/null
fi
export DEBIAN_FRONTEND=noninteractive
installed_here=1
apt-get install -y -qq --no-install-recommends "$deb" >/dev/null || fail "apt install $deb"
installed=$(dpkg -L vellora)
files=()
while IFS= read -r p; do
  if [ -f "$p" ] || [ -L "$p" ]; then files+=("$p"); fi
done <<<"$installed"
echo "installed: ${#files[@]} files"

# --- run the installed programs, away from the source tree, with a throw-away home
marker=$(mktemp)
run() { (cd "$home" && env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
           XDG_RUNTIME_DIR="$home" "$@"); }
for program in vellora tamrit pelmor lbltool; do
  out=$(run "/usr/bin/$program" --version) || fail "$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version said '$out', want '$program $version'"
  out=$(run "/usr/bin/$program" --help) || fail "$program --help failed"
  grep -q "^Aufruf: $program" <<<"$out" || fail "$program --help said '$out'"
done
# `man lbltool` answers, in English where the language asks for it.
if command -v man >/dev/null; then
  page=$(run man -w lbltool) || fail "man lbltool found no page"
  [ "$page" = /usr/share/man/man1/lbltool.1.gz ] || fail "man lbltool found $page"
  page=$(run man -L en -w lbltool) || fail "man lbltool found no English page"
  [ "$page" = /usr/share/man/en/man1/lbltool.1.gz ] || fail "man lbltool in English found $page"
  shown=$(run man -P cat lbltool 2>/dev/null) || fail "man lbltool failed"
  grep -q "BEZEICHNUNG" <<<"$shown" || fail "man lbltool showed no page"
fi
sheets=$(run /usr/bin/lbltool sheets 4453) || fail "lbltool sheets found no catalogue"
grep -q "^Herma	4453	" <<<"$sheets" || fail "lbltool sheets 4453 said '$sheets'"
dump=$(run /usr/bin/lbltool dump /usr/share/vellora/examples/regal.LBL) || fail "lbltool dump regal.LBL"
grep -q '"texts"' <<<"$dump" || fail "lbltool dump gave no document: $dump"
dump=$(run /usr/bin/lbltool dump /usr/share/vellora/examples/adressen_sqlite.LBL) \
  || fail "lbltool dump adressen_sqlite.LBL"
# Its link reads the example database through Qt's SQLite driver.
flat=$(tr -d ' \n' <<<"$dump")
grep -q '"messages":\[\]' <<<"$flat" && grep -q '"LinkComplete":true' <<<"$flat" \
  && grep -q '"FieldNames":\["Anrede"' <<<"$flat" || fail "the SQLite example did not read: $dump"
# The windows start from the installed paths and keep running until stopped.
for program in "vellora /usr/share/vellora/examples/regal.LBL" tamrit pelmor; do
  set +e
  # shellcheck disable=SC2086
  run timeout 4 /usr/bin/$program >/dev/null 2>&1
  rc=$?
  set -e
  [ "$rc" -eq 124 ] || fail "$program ended with $rc instead of running"
done
written=$(find /usr/bin /usr/share/vellora -newer "$marker" 2>/dev/null || true)
rm -f "$marker"
[ -z "$written" ] || fail "written beside the installed files: $written"

# --- the label file type belongs to the designer
[ -f /usr/share/mime/text/x-vellora-label.xml ] || fail "the MIME type text/x-vellora-label is not registered"
if command -v xdg-mime >/dev/null; then
  default=$(env XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
            xdg-mime query default text/x-vellora-label)
  [ "$default" = "vellora.desktop" ] || fail "xdg-mime names '$default' for text/x-vellora-label"
fi

# --- remove, and nothing of it is left
apt-get purge -y -qq vellora >/dev/null || fail "apt purge vellora"
dpkg-query -W -f='${Status}' vellora 2>/dev/null | grep -q "ok installed" && fail "still installed"
left=()
for p in "${files[@]}"; do
  if [ -e "$p" ] || [ -L "$p" ]; then left+=("$p"); fi
done
[ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}"
for d in /usr/share/vellora /usr/share/mime/text/x-vellora-label.xml; do
  if [ -e "$d" ]; then fail "left behind: $d"; fi
done
if grep -qs vellora /usr/share/applications/mimeinfo.cache; then
  fail "the desktop database still names vellora"
fi
echo "package check passed: $(basename "$deb")"
