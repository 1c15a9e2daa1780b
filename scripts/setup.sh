#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages needed to build, run and test, when missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-psql libqt6svg6
  mdbtools-dev pxlib-dev libwmf-dev libpq-dev libzint-dev zlib1g-dev libqpdf-dev
  zbar-tools dmtx-utils
  libcups2-dev cups-client cups-daemon cups cups-common cups-filters
  libxcb1-dev
  poppler-utils fonts-liberation2 fonts-dejavu-core
  python3
  xvfb xauth clang libclang-rt-14-dev
  dbus dbus-bin at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
  file desktop-file-utils appstream xdg-utils hicolor-icon-theme
  scdoc lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
