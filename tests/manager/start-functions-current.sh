#!/bin/sh
# Writes the manager's start-function list anew from BUILD_DIR and fails when it
# differs from the committed one, naming the command that brings that up to date.
# The order in which the start reaches a function may shift with timing (a frame
# drawn once more or not before the window is idle); what goes stale is which
# functions run at start, and those are compared.
# Usage: start-functions-current.sh BUILD_DIR SCRATCH_DIR
set -eu
build=$1
scratch=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
committed=$source/manager/layout/start-functions.txt

rm -rf "$scratch"
mkdir -p "$scratch"
"$source/manager/layout/start-functions" "$build" "$scratch/start-functions.txt" 2>"$scratch/log" || {
    cat "$scratch/log" >&2
    exit 1
}
LC_ALL=C sort -u "$committed" >"$scratch/committed"
LC_ALL=C sort -u "$scratch/start-functions.txt" >"$scratch/current"
if ! diff -u "$scratch/committed" "$scratch/current" >"$scratch/diff"; then
    head -n 60 "$scratch/diff" >&2
    echo "FAIL: manager/layout/start-functions.txt is stale; write it anew with" >&2
    echo "    manager/layout/start-functions $build" >&2
    exit 1
fi
