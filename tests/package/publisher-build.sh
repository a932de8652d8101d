#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A publisher's build: the program folder's archive and covers come from the folders named by
# KAVRESH_ARCHIVE_SOURCE and KAVRESH_COVERS instead of the demo's. A folder of article sources
# is built into the archive, a finished .mdb is taken as it is, and a file the reader cannot
# open fails the build.
#
# publisher-build.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$tmp/covers"
cp "$src/data/demo/Pics/0.jpg" "$tmp/covers/0.jpg"
cp "$src/data/demo/Pics/5.jpg" "$tmp/covers/1.jpg"
printf 'not an archive\n' >"$tmp/broken.mdb"

# configure_and_build ARCHIVE_SOURCE: 0 when the program folder's data was built.
configure_and_build() {
  timeout 300 cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKAVRESH_BUILD_TESTS=OFF -DKAVRESH_BUILD_BENCH=OFF \
    -DKAVRESH_ARCHIVE_SOURCE="$1" -DKAVRESH_COVERS="$tmp/covers" >"$tmp/log" 2>&1 &&
    timeout 900 cmake --build "$build" -j2 \
      --target kavresh_program_data kavresh-query kavresh-jet-reader >>"$tmp/log" 2>&1
}
ids() {
  "$build/bin/kavresh-query" "$build/program/DB/Kavresh.mdb" "Select Id From Kavresh Order By Id" |
    tr -d '{}"' | tr '\n' ' '
}

echo "== a folder of article sources and a folder of covers"
configure_and_build "$src/tests/writer/samples" || { cat "$tmp/log"; fail "the build failed"; }
[ "$(ids)" = "Id:1 Id:2 Id:3 " ] || fail "the archive holds $(ids), not the three sample articles"
[ "$(cd "$build/program/Pics" && echo *)" = "0.jpg 1.jpg" ] || fail "Pics holds $(ls "$build/program/Pics")"
cmp -s "$tmp/covers/1.jpg" "$build/program/Pics/1.jpg" || fail "Pics/1.jpg is not the publisher's cover"

echo "== a finished archive"
cp "$build/program/DB/Kavresh.mdb" "$tmp/finished.mdb"
"$build/bin/kavresh-build-archive" "$tmp/finished.mdb" "$src/tests/writer/samples/issue-02" >/dev/null
configure_and_build "$tmp/finished.mdb" || { cat "$tmp/log"; fail "the build failed"; }
cmp -s "$tmp/finished.mdb" "$build/program/DB/Kavresh.mdb" || fail "DB/Kavresh.mdb is not the finished archive"
[ "$(ids)" = "Id:3 " ] || fail "the archive holds $(ids)"

echo "== a file that is no archive"
if configure_and_build "$tmp/broken.mdb"; then
  fail "a file the reader cannot open went into the program folder"
fi
grep -q "Cannot open the archive.*broken.mdb" "$tmp/log" || { cat "$tmp/log"; fail "the failure does not say why"; }
cmp -s "$tmp/finished.mdb" "$build/program/DB/Kavresh.mdb" || fail "the refused file replaced the archive"
echo "PASS"
