#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Gives every source file of the repository the licence's SPDX line as its first line
# (after a shebang, and after a Python coding line): `//` in C and C++, `#` in CMake,
# shell and Python. A file that has the line keeps it as it is, so a second run changes
# nothing; a differing SPDX line near the top is replaced.
#   scripts/spdx-headers.sh           add the line where it is missing
#   scripts/spdx-headers.sh --check   list the files without it and fail, changing nothing
set -euo pipefail
cd "$(dirname "$0")/.."
id="SPDX-License-Identifier: GPL-2.0-or-later"
check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "Aufruf: scripts/spdx-headers.sh [--check]" >&2; exit 1 ;;
esac

# Tracked files and new ones git does not ignore; the fuzz seeds and test data are no sources.
sources() {
  git ls-files --cached --others --exclude-standard | sort -u | while IFS= read -r f; do
    [ -f "$f" ] || continue
    case "$f" in
      fuzz/corpus/*|tests/data/*|tests/fixtures/*) continue ;;
    esac
    case "${f##*/}" in
      *.cpp|*.h|*.c|*.h.in|*.cmake|CMakeLists.txt|*.sh|*.py) echo "$f" ;;
      *.*) ;;
      # Scripts without an extension, known by their shebang.
      *) if head -n1 "$f" | grep -qE '^#!.*\b(sh|bash|python3?)\b'; then echo "$f"; fi ;;
    esac
  done
}

missing=0
while IFS= read -r f; do
  case "$f" in
    *.cpp|*.h|*.c|*.h.in) line="// $id" ;;
    *) line="# $id" ;;
  esac
  # The line goes after a shebang and a Python coding line.
  after=0
  head -n1 "$f" | grep -q '^#!' && after=1
  if [[ $f == *.py ]] && sed -n "$((after + 1))p" "$f" | grep -qE '^#.*coding[:=]'; then
    after=$((after + 1))
  fi
  [ "$(sed -n "$((after + 1))p" "$f")" = "$line" ] && continue
  if [ "$check" = 1 ]; then
    echo "$f: no line \"$line\" at the top" >&2
    missing=$((missing + 1))
    continue
  fi
  other=$(head -n 5 "$f" | grep -n 'SPDX-License-Identifier' | head -n1 | cut -d: -f1 || true)
  if [ -n "$other" ]; then
    sed -i "${other}d" "$f"
  fi
  if [ ! -s "$f" ]; then
    printf '%s\n' "$line" >"$f"
  elif [ "$after" = 0 ]; then
    sed -i "1i\\$line" "$f"
  else
    sed -i "${after}a\\$line" "$f"
  fi
  echo "$f"
done < <(sources)

if [ "$check" = 1 ] && [ "$missing" -gt 0 ]; then
  echo "$missing source files without the SPDX line; scripts/spdx-headers.sh adds it" >&2
  exit 1
fi
