#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The designer as a screen reader sees it: a private X server, session bus and
# accessibility bus, then atspi_check.py walks the running program.
# Usage: atspi_e2e.sh <vellora> <label file>; prints "skipped" (exit 77) where
# the desktop services cannot come up.
set -u
vellora=$1
label=$2
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "skipped: $*"; exit 77; }
# The distribution's Python: the bindings come as Debian packages.
py=/usr/bin/python3
[ -x "$py" ] || py=$(command -v python3)
for tool in Xvfb dbus-run-session dbus-send setsid "$py"; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool missing"
done
"$py" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi; import pyatspi' \
  >/dev/null 2>&1 || skip "python3-pyatspi missing"

tmp=$(mktemp -d)
xvfb_pid=""
session_pid=""
cleanup() {
  # The session leader's whole group: bus daemons and the program it started.
  [ -n "$session_pid" ] && kill -TERM -- "-$session_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null
  sleep 0.2
  [ -n "$session_pid" ] && kill -KILL -- "-$session_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -KILL "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Xvfb picks a free display itself and writes its number to the given descriptor;
# another server starting at the same moment can take it, so a few tries.
display=""
for attempt in 1 2 3; do
  : >"$tmp/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    if [ -s "$tmp/display" ]; then
      n=$(head -n1 "$tmp/display")
      [ -S "/tmp/.X11-unix/X$n" ] && { sleep 0.3; kill -0 "$xvfb_pid" 2>/dev/null && display=":$n"; break; }
    fi
    sleep 0.1
  done
  [ -n "$display" ] && break
  kill -KILL "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
[ -n "$display" ] || skip "Xvfb did not start"

mkdir -p "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"
cp "$label" "$tmp/home/"

env -i PATH="$PATH" LANG=C.UTF-8 LC_ALL=C.UTF-8 DISPLAY="$display" HOME="$tmp/home" \
  XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" \
  XDG_RUNTIME_DIR="$tmp/runtime" ASAN_OPTIONS=detect_leaks=0 \
  QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0 \
  setsid dbus-run-session -- "$py" "$here/atspi_check.py" "$vellora" "$tmp/home/$(basename "$label")" &
session_pid=$!
wait "$session_pid"
rc=$?
exit "$rc"
