#!/bin/sh
# Installs the build tree into a scratch prefix, as `cmake --install` does for a
# user, and checks the installed tree.
# Usage: install-tree.sh BUILD_DIR SCRATCH_DIR
set -eu
build=$1
scratch=$2
here=$(dirname "$0")

rm -rf "$scratch"
mkdir -p "$scratch"
cmake --install "$build" --prefix "$scratch/usr" >"$scratch/install.log"
"$here/check-installed-tree.sh" "$scratch"
