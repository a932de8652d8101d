#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing the reader needs on Debian 12.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
pkgs=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6svg6-dev qt6-image-formats-plugins libqt6opengl6-dev
  mdbtools mdbtools-dev libglib2.0-dev
  libsqlite3-dev sqlite3
  libreoffice-dev libreoffice-writer libreoffice-core
  libx11-dev libxkbfile-dev
  xvfb xauth imagemagick x11-utils x11-xkb-utils openbox
  fonts-noto-core fonts-farsiweb fonts-dejavu-core
  poppler-utils
  python3
  qt6-pdf-dev
  qt6-declarative-dev
  dbus dbus-daemon at-spi2-core python3-pyatspi
  orca speech-dispatcher espeak-ng dbus-x11
  lintian desktop-file-utils appstream xdotool
  libcups2-dev
  qt6-translations-l10n qt6-l10n-tools qt6-tools-dev
  cups-daemon cups-client

)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Node.js runs the independent .mdb reader of the archive tests and the page scripts' lint.
if ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi
