#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tools' command line: --help and --version answer on standard output with status 0; wrong
# use prints the usage on standard error with status 2; an unknown option is refused; after the
# archive nothing is an option, so a statement may start with a dash.
#
# command-line.sh BUILD_ARCHIVE QUERY VERSION
set -uo pipefail
build_archive=$1
query=$2
version=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# program | arguments (one string, split on |) | status | pattern on stdout | pattern on stderr
cases=(
  "$query|--version|0|^kavresh-query $version\$|^\$"
  "$query|-v|0|^kavresh-query $version\$|^\$"
  "$query|--help|0|Usage: .*kavresh-query .*archive statement|^\$"
  "$query|-h|0|--version|^\$"
  "$query||2|^\$|Usage: .*archive statement"
  "$query|only.mdb|2|^\$|Usage:"
  "$query|a.mdb|Select 1|extra|2|^\$|Usage:"
  "$query|--bogus|1|^\$|[Uu]nknown option.*bogus"
  "$query|$tmp/missing.mdb|--version|1|^\$|missing.mdb"
  "$build_archive|--version|0|^kavresh-build-archive $version\$|^\$"
  "$build_archive|--help|0|Usage: .*kavresh-build-archive .*output|^\$"
  "$build_archive||2|^\$|Usage:"
  "$build_archive|--bogus|1|^\$|[Uu]nknown option.*bogus"
)
for row in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$row"
  n=${#fields[@]}
  program=${fields[0]}
  args=("${fields[@]:1:n-4}")
  [ "${#args[@]}" -eq 1 ] && [ -z "${args[0]}" ] && args=()
  want_status=${fields[n-3]}
  want_out=${fields[n-2]}
  want_err=${fields[n-1]}
  timeout 30 "$program" "${args[@]}" >"$tmp/out" 2>"$tmp/err"
  status=$?
  out=$(tr '\n' ' ' <"$tmp/out" | sed 's/ $//')
  err=$(tr '\n' ' ' <"$tmp/err" | sed 's/ $//')
  if [ "$status" != "$want_status" ] || ! grep -Eq -- "$want_out" <<<"$out" ||
    ! grep -Eq -- "$want_err" <<<"$err"; then
    echo "FAIL: $(basename "$program") ${args[*]}: status $status (want $want_status)"
    echo "  stdout: $out"
    echo "  stderr: $err"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "all cases pass"
exit $((failures > 0))
