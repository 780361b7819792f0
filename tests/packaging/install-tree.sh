#!/bin/sh
# Installs the build tree under /usr of a scratch root, as a package build does
# with `cmake --install`, and checks the installed tree.
# Usage: install-tree.sh BUILD_DIR SCRATCH_DIR
set -eu
build=$1
scratch=$2
here=$(dirname "$0")

rm -rf "$scratch"
mkdir -p "$scratch"
DESTDIR=$scratch cmake --install "$build" --prefix /usr >"$scratch/install.log"
"$here/check-installed-tree.sh" "$scratch"
