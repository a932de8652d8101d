#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Run inside Xvfb and a session bus: starts /usr/bin/kavresh under a window manager, waits for
# its main window, checks the window is mapped and fills the screen, then looks at the catalogue
# and an article (see-reader.py) and saves a screenshot.
#
# installed-window.sh ROWS.jsonl SCREENSHOT.png
set -euo pipefail
rows=$1
shot=$2
here=$(cd "$(dirname "$0")" && pwd)

openbox &
wm=$!
app=""
trap 'kill $app $wm 2>/dev/null || true' EXIT

# The toolkit speaks to the accessibility bus only when asked to, or when a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
cd /
/usr/bin/kavresh &
app=$!

# The process is the program file in the program folder, reached through the link (once the
# forked shell has started it).
for _ in $(seq 50); do
  [ "$(readlink /proc/$app/exe)" = /usr/lib/kavresh/kavresh ] && break
  sleep 0.1
done
[ "$(readlink /proc/$app/exe)" = /usr/lib/kavresh/kavresh ] || {
  echo "the started process is $(readlink /proc/$app/exe)" >&2
  exit 1
}

# The main window is the one captioned with the periodical's name (the splash comes first).
window=""
for _ in $(seq 90); do
  for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "مجله کاورش" ] && window=$id
  done
  [ -n "$window" ] && break
  sleep 1
done
[ -n "$window" ] || {
  echo "no main window" >&2
  exit 1
}
xwininfo -id "$window" | tee /dev/stderr | awk '
  /Width:/ {w = $2} /Height:/ {h = $2} /Map State:/ {m = $3}
  END {exit !(m == "IsViewable" && w >= 1200 && h >= 800)}' || {
  echo "the main window is not shown maximized" >&2
  exit 1
}

status=0
if ! timeout 200 /usr/bin/python3 "$here/see-reader.py" "$rows" "$shot"; then
  status=1
  import -window root "$shot" || true
fi
kill -0 "$app" 2>/dev/null || {
  echo "the reader ended by itself" >&2
  status=1
}
exit $status
