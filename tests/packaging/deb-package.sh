#!/bin/sh
# Builds the Debian package with CPack, checks its control fields and conffiles,
# has lintian check it (any error or warning fails), unpacks it into a scratch
# root with dpkg-deb and checks the installed tree there.
# Usage: deb-package.sh BUILD_DIR SCRATCH_DIR
set -eu
build=$1
scratch=$2
here=$(dirname "$0")

rm -rf "$scratch"
mkdir -p "$scratch/root"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    exit 1
}
set -- "$scratch"/sorvane_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "FAIL: cpack made no single sorvane_*.deb" >&2
    cat "$scratch/cpack.log" >&2
    exit 1
fi
deb=$1

field() { dpkg-deb --field "$deb" "$1"; }
failures=0
# expect FIELD PATTERN: the field's value matches the shell pattern.
expect() {
    value=$(field "$1")
    # shellcheck disable=SC2254 # the expected value is a pattern on purpose
    case $value in
    $2) ;;
    *)
        echo "FAIL: $1 is '$value', expected $2" >&2
        failures=$((failures + 1))
        ;;
    esac
}
expect Package sorvane
expect Version 1.0.3
expect Section utils
expect Depends '*libqt6widgets6*'
expect Depends '*libc6*'
expect Depends '*qt6-qpa-plugins*'
expect Depends '*qt6-translations-l10n*'
expect Depends '*fonts-ipafont-gothic | fonts-noto-cjk*'
expect Depends '*xdg-utils*'
expect Maintainer '* <*@*.*>'

mkdir "$scratch/control"
dpkg-deb -e "$deb" "$scratch/control"
conffiles=$(cat "$scratch/control/conffiles" 2>/dev/null || true)
if [ "$conffiles" != /etc/xdg/autostart/org.sorvane.Sorvane.sorvboot.desktop ]; then
    echo "FAIL: the conffiles are '$conffiles', not the autostart entry alone" >&2
    failures=$((failures + 1))
fi

# Info and pedantic tags are shown; errors and warnings fail.
if ! lintian --fail-on error,warning --info --pedantic "$deb" >"$scratch/lintian.log" 2>&1; then
    echo "FAIL: lintian:" >&2
    cat "$scratch/lintian.log" >&2
    failures=$((failures + 1))
fi

dpkg-deb -x "$deb" "$scratch/root"
"$here/check-installed-tree.sh" "$scratch/root" || failures=$((failures + 1))
[ $failures -eq 0 ]
