#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the C++ sources: formatted as .clang-format says, and each with its licence line.
#   scripts/check-sources.sh [CLANG_FORMAT]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
format=${1:-clang-format}
cd "$root"
sources=$(find src tests tools bench -name node_modules -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -type f -print | sort)
status=0
for f in $sources; do
    head -n 2 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' ||
        { echo "$f: no SPDX licence line" >&2; status=1; }
done
# shellcheck disable=SC2086
"$format" --dry-run -Werror $sources || status=1
exit $status
