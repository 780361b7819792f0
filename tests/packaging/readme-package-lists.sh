#!/bin/sh
# Fails when the README's lists of the packages that each make target installs
# differ from the groups of tools/install-packages, and prints the lists as
# they should read.
# Usage: readme-package-lists.sh SOURCE_DIR
set -eu
source=$1
list() { "$source/tools/install-packages" --list "$1" | tr '\n' ' ' | sed 's/ $//'; }

expected=$(mktemp)
found=$(mktemp)
trap 'rm -f "$expected" "$found"' EXIT
run=$(list run)
printf '    run      %s\n' "$run" >"$expected"
for group in package test bench fuzz; do
    beyond=$(list "$group" | tr ' ' '\n' | grep -vxF "$(printf '%s\n' $run)" | tr '\n' ' ' | sed 's/ $//')
    printf '    %-8s run + %s\n' "$group" "$beyond" >>"$expected"
done
sed -n '/^<!-- tools\/install-packages --list -->$/,/^<!-- end -->$/p' "$source/README.md" |
    grep '^    ' >"$found" || true
if ! cmp -s "$expected" "$found"; then
    echo "FAIL: the README's package lists differ from tools/install-packages; they read:" >&2
    cat "$expected" >&2
    exit 1
fi
