#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the libFuzzer target over the reading helper's decoding.
#   scripts/fuzz-jet-reader.sh SECONDS WORKDIR [SEED.mdb...]
# Builds build-fuzz/ with clang if needed, seeds the corpus with the given archives and the
# shared Access fixtures (Access 97 to 2007) and encoded copies of the Jet 3 and Jet 4 ones
# ("Encode Database"), and fuzzes for SECONDS, going on past findings (libmdb's own faults
# are expected here: the helper's process contains them). Findings land in WORKDIR/artifacts;
# run the helper on one under gdb to see whose fault it is.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?seconds}
work=${2:?work folder}
shift 2
build="$root/build-fuzz"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKAVRESH_FUZZ=ON \
        -DKAVRESH_BUILD_BENCH=OFF
fi
cmake --build "$build" --target kavresh-fuzz-jet-reader
mkdir -p "$work/corpus" "$work/seeds" "$work/encoded-seeds" "$work/artifacts"
for f in "$@" "$root"/../shared/fixtures/jet/*.mdb "$root"/../shared/fixtures/jet/access/*.*db; do
    [ -f "$f" ] && cp -f "$f" "$work/seeds/" && chmod u+w "$work/seeds/$(basename "$f")"
done
python3 "$root/scripts/encode-archive.py" --into "$work/encoded-seeds" "$work"/seeds/*
cd "$work"
# libmdb leaks on its error paths and prints warnings: neither is a finding here. Stack traces
# unsymbolized: a symbolizer started from the timeout's signal handler can deadlock the job.
export ASAN_OPTIONS="symbolize=0:detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
exec "$build/bin/kavresh-fuzz-jet-reader" -max_total_time="$seconds" -fork=1 \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -detect_leaks=0 -close_fd_mask=3 \
    -timeout=25 -rss_limit_mb=2048 -max_len=1100000 -artifact_prefix="$work/artifacts/" \
    corpus seeds encoded-seeds
