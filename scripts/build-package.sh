#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package kavresh_<version>_amd64.deb from a release build, in the folder
# build-package/ (or $KAVRESH_PACKAGE_BUILD_DIR), and prints its path. Arguments go to CMake,
# e.g. a publisher's own archive and covers:
#   scripts/build-package.sh -DKAVRESH_ARCHIVE_SOURCE=/path/to/articles -DKAVRESH_COVERS=/path/to/Pics
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${KAVRESH_PACKAGE_BUILD_DIR:-$here/build-package}")

# Debian's compiler and linker flags (optimisation, hardening); NDEBUG from the release type.
# Run from the source folder, which they map out of the debugging paths; CMake itself runs
# here, so relative paths in the arguments mean what they mean to the caller.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { (cd "$here" && dpkg-buildflags --get "$1"); }
cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DKAVRESH_BUILD_TESTS=OFF -DKAVRESH_BUILD_BENCH=OFF \
  "$@" >&2
cmake --build "$build" -j"$(nproc)" >&2
cd "$build"
rm -f kavresh_*.deb
cpack -G DEB >&2
ls "$build"/kavresh_*_amd64.deb
