#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs the given fuzz targets FUZZ_SECONDS each (default 60) with seeds and
# dictionaries from fuzz/. Every sanitizer report, the isolation children's
# included, goes to build-fuzz/reports; crash files to build-fuzz/artifacts.
# Fails on any report or crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
out=$PWD/build-fuzz
mkdir -p "$out/reports" "$out/artifacts"
rm -f "$out"/reports/*
failed=0
for f in "$@"; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=$(basename "$f")
  kind=${name#fuzz_}
  extra=()
  [ -f "fuzz/$kind.dict" ] && extra+=(-dict="fuzz/$kind.dict")
  dirs=("$out/corpus-$name")
  [ -d "fuzz/corpus/$kind" ] && dirs+=("fuzz/corpus/$kind")
  mkdir -p "$out/corpus-$name" "$out/artifacts/$name"
  # log_path: a child's report cannot reach the fuzzer (the parent survives
  # it), so every report is a file of its own, found below.
  if ASAN_OPTIONS="detect_leaks=0:log_path=$out/reports/$name.asan" \
     UBSAN_OPTIONS="print_stacktrace=1:log_path=$out/reports/$name.ubsan" \
     QT_QPA_PLATFORM=offscreen "$f" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$out/artifacts/$name/" "${extra[@]}" "${dirs[@]}" \
       >"$out/$name.log" 2>&1; then
    echo "$name: $(grep -E '^Done [0-9]+ runs' "$out/$name.log" || echo done)"
  else
    tail -40 "$out/$name.log"
    echo "$name: FAILED"
    failed=1
  fi
  if compgen -G "$out/reports/$name.*" >/dev/null; then
    for r in "$out"/reports/"$name".*; do
      echo "== sanitizer report $r"
      head -40 "$r"
    done
    echo "$name: FAILED (sanitizer reports)"
    failed=1
  fi
done
exit $failed
