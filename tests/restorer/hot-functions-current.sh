#!/bin/sh
# Writes the restore's hot-function list anew from BUILD_DIR and fails when it
# differs from the committed one, naming the command that brings that up to date.
# The C library picks its string functions and cache-size readers by processor
# at start, so which of them a traced restore runs depends on the machine; the
# list names all of them anyway, and they are left out of the comparison. The
# order in which a restore first reaches a function shifts with the heap's state
# (the C library's malloc helpers move with the lengths of the paths and the
# environment), so the same code traced in another tree lists them in another
# order; what goes stale is which functions are hot, and those are compared.
# Usage: hot-functions-current.sh BUILD_DIR SCRATCH_DIR
set -eu
build=$1
scratch=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
committed=$source/restorer/layout/hot-functions.txt

rm -rf "$scratch"
mkdir -p "$scratch"
"$source/restorer/layout/hot-functions" "$build" "$scratch/hot-functions.txt" 2>"$scratch/log" || {
    cat "$scratch/log" >&2
    exit 1
}
machine_independent() {
    grep -v -E '^__(mem|str|stp|raw|wmem|wcs)[a-z_]*_(sse|ssse|avx|evex)|^handle_(amd|intel|zhaoxin)$|^intel_check_word$' "$1" |
        LC_ALL=C sort -u
}
machine_independent "$committed" >"$scratch/committed"
machine_independent "$scratch/hot-functions.txt" >"$scratch/current"
if ! diff -u "$scratch/committed" "$scratch/current" >"$scratch/diff"; then
    head -n 60 "$scratch/diff" >&2
    echo "FAIL: restorer/layout/hot-functions.txt is stale; write it anew with" >&2
    echo "    restorer/layout/hot-functions $build" >&2
    exit 1
fi
