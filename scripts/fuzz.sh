#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fuzzes every target for HOURS hours in all (default 1), split evenly, with
# the limits of CI. Builds into build-fuzz; corpora, crash files and the
# sanitizer reports of the isolation children stay there, never in the clone.
# Exits non-zero on the first report.
set -euo pipefail
cd "$(dirname "$0")/.."
hours=${1:-1}
CC=clang CXX=clang++ BUILD_DIR=build-fuzz bash scripts/build.sh -DVELLORA_FUZZ=ON -DVELLORA_TESTS=OFF >/dev/null
targets=(build-fuzz/fuzz/fuzz_*)
per=$(awk -v h="$hours" -v n="${#targets[@]}" 'BEGIN { printf "%d", h * 3600 / n }')
FUZZ_SECONDS=$per bash scripts/fuzz-run.sh "${targets[@]}"
