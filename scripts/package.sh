#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package from ${BUILD_DIR:-build} (the packages of scripts/setup.sh
# installed and the programs configured and built first when needed; extra arguments
# go to cmake) and prints the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# The build's packages, scdoc for the manual pages and lintian among them.
bash scripts/setup.sh >&2
bash scripts/build.sh "$@" >&2
out="$BUILD_DIR/package"
rm -f "$out"/*.deb
(cd "$BUILD_DIR" && cpack -G DEB -B "$PWD/package" >&2)
deb=$(ls "$out"/vellora_*.deb)
echo "$deb"
