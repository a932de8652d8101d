#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the reader and starts it on the demo archive.
# Without a display it runs under Xvfb, takes a screenshot (demo-screenshot.png in the build
# folder) and closes again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build=${KAVRESH_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target kavresh
program="$build/program/kavresh"

# The web engine's sandbox needs user namespaces, which root and many containers lack.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi

shot="$build/demo-screenshot.png"
echo "No display: running under Xvfb; the screenshot goes to $shot"
xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
  openbox & wm=$!   # a window manager, so the window opens maximized as on a desktop
  sleep 1
  "$1" & pid=$!
  sleep "${KAVRESH_DEMO_SECONDS:-12}"
  import -window root "$2"
  kill "$pid" "$wm"; wait "$pid" 2>/dev/null || true
' _ "$program" "$shot"
echo "Screenshot: $shot"
