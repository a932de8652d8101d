#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user meets it: build it from a release build, check it with the
# validators, install it with dpkg, start /usr/bin/kavresh under Xvfb and see its window and the
# demo archive's catalogue from outside (the accessibility bus), use the tools from the path,
# then purge it and check that nothing of it is left. Needs root (or sudo without a password)
# and the packages of scripts/install-deps.sh; the package is purged again however this ends.
#
# package-test.sh SOURCE_DIR PACKAGE_BUILD_DIR VERSION
set -euo pipefail
src=$1
build=$2
version=$3
here=$(cd "$(dirname "$0")" && pwd)
skip=77
package=kavresh
program_dir=/usr/lib/kavresh

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then
    echo "SKIP: installing a package needs root or sudo without a password"
    exit $skip
  fi
  SUDO="sudo -n"
fi
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }

# Several checkouts on one machine share its package database: one installation at a time.
exec 9>/tmp/kavresh-package-test.lock
flock -w 1800 9 || fail "another package test held the lock for 30 minutes"

# Known to dpkg in any state (a failed install leaves it unpacked or half-configured).
present() {
  local state
  state=$(dpkg-query -W -f='${db:Status-Status}' $package 2>/dev/null) &&
    [ -n "$state" ] && [ "$state" != not-installed ]
}

# A marker says the package on this machine was put there by this test (a run killed midway),
# so it may go; a package installed by someone else is left alone.
marker=/var/tmp/kavresh-package-test.installed
if present; then
  if [ -e $marker ]; then
    $SUDO dpkg --purge $package >/dev/null
  else
    echo "SKIP: $package is installed on this machine; remove it to run this test"
    exit $skip
  fi
fi

tmp=$(mktemp -d)
cleanup() {
  local status=$?
  if present; then
    echo "removing $package after a failure" >&2
    $SUDO dpkg --purge $package >/dev/null || status=1
  fi
  $SUDO rm -f $marker
  rm -rf "$tmp"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# dpkg refuses at once while apt holds its lock (another install on this machine): wait, bounded.
dpkg_run() {
  local tries=0
  until $SUDO dpkg "$@" >"$tmp/dpkg.log" 2>&1; do
    if grep -q "lock" "$tmp/dpkg.log" && [ $((tries += 1)) -lt 60 ]; then
      sleep 5
      continue
    fi
    cat "$tmp/dpkg.log" >&2
    return 1
  done
}

step "build the package"
deb=$(KAVRESH_PACKAGE_BUILD_DIR="$build" timeout 2400 "$src/scripts/build-package.sh" | tail -1)
[ "$(basename "$deb")" = "${package}_${version}_amd64.deb" ] || fail "package file is $deb"
dpkg-deb --info "$deb"

step "what the package declares"
control=$(dpkg-deb -f "$deb" Depends Recommends)
echo "$control"
for want in "libc6" "libqt6webenginewidgets6" "libmdb3" "fonts-noto-core" "fonts-farsiweb" \
  "fonts-dejavu-core"; do
  grep -q "^Depends:.*\b$want\b" <<<"$control" || fail "Depends lacks $want"
done
grep -q "^Recommends:.*libreoffice-writer" <<<"$control" || fail "Recommends lacks libreoffice-writer"

step "lintian"
timeout 600 lintian --allow-root --info --pedantic --show-overrides "$deb" | tee "$tmp/lintian.txt" || true
if grep -q '^E:' "$tmp/lintian.txt"; then
  fail "lintian reports errors"
fi

dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's#^\./#/#; s#/$##' | grep -v '^$' \
  | sort >"$tmp/contents"

step "install"
$SUDO touch $marker
dpkg_run -i "$deb"

step "the installed files"
[ "$(readlink -f /usr/bin/kavresh)" = $program_dir/kavresh ] || fail "/usr/bin/kavresh is not a link to the program folder"
for f in kavresh kavresh-jet-reader DB/Kavresh.mdb Htm/Paper.htm Pics/0.jpg; do
  [ -e "$program_dir/$f" ] || fail "$program_dir/$f is missing"
done
for command in kavresh kavresh-build-archive kavresh-query; do
  [ "$(command -v $command)" = /usr/bin/$command ] || fail "$command is not on the path"
  [ -s /usr/share/man/man1/$command.1.gz ] || fail "no manual page for $command"
done
desktop=/usr/share/applications/org.example.kavresh.Reader.desktop
metainfo=/usr/share/metainfo/org.example.kavresh.Reader.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 48x48 128x128 256x256; do
  file=/usr/share/icons/hicolor/$size/apps/$icon.png
  [ "$(identify -format '%wx%h' "$file")" = "$size" ] || fail "$file is not $size"
done
[ -s /usr/share/icons/hicolor/scalable/apps/$icon.svg ] || fail "no scalable icon"

step "the tools from the path, away from the source and build folders"
cd "$tmp"
rows=$(timeout 60 kavresh-query $program_dir/DB/Kavresh.mdb \
  "Select Id, No1, Titr_Asli, Authr From Kavresh Order By Id")
sources=$(find "$src/data/demo/articles" -name '*.txt' | wc -l)
[ "$(wc -l <<<"$rows")" -eq "$sources" ] || fail "the installed archive has not the $sources demo articles"
# The installed builder writes the same archive again from the demo sources.
timeout 120 kavresh-build-archive "$tmp/again.mdb" "$src/data/demo/articles"
again=$(timeout 60 kavresh-query "$tmp/again.mdb" \
  "Select Id, No1, Titr_Asli, Authr From Kavresh Order By Id")
[ "$rows" = "$again" ] || fail "the installed builder and the packaged archive differ"
for command in kavresh-query kavresh-build-archive; do
  [ "$($command --version)" = "$command $version" ] || fail "$command --version"
done

step "start /usr/bin/kavresh under Xvfb and look at its window"
echo "$rows" >"$tmp/rows.jsonl"
shot=$build/installed-screenshot.png
timeout 330 xvfb-run -a -s "-screen 0 1600x1000x24" \
  dbus-run-session -- bash "$here/installed-window.sh" "$tmp/rows.jsonl" "$shot" \
  || fail "the installed reader's window, catalogue or article were not seen (screenshot: $shot)"

step "purge"
dpkg_run --purge $package
$SUDO rm -f $marker
if present; then
  fail "$package is still known to dpkg after purging it"
fi
left=0
while read -r path; do
  # Folders the package shares with others (/usr/bin, …) stay; its own go.
  if [ -d "$path" ] && ! [ -L "$path" ]; then
    case "$path" in $program_dir* | /usr/share/doc/$package) ;; *) continue ;; esac
  fi
  if [ -e "$path" ] || [ -L "$path" ]; then
    echo "left behind: $path" >&2
    left=1
  fi
done <"$tmp/contents"
[ $left -eq 0 ] || fail "files of the package are left after purging it"
[ ! -e $program_dir ] || fail "$program_dir is left"
echo "PASS: package built, validated, installed, started, used and purged"
