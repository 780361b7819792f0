#!/bin/sh
# Builds the Debian packages as `make deb` does, twice, in two places at once,
# and checks that both builds made the same bytes; then checks the package's
# control fields and conffiles, has lintian check both packages (any error or
# warning fails), has hardening-check check the four programs, unpacks the
# package into a scratch root and checks the installed tree there.
# Usage: deb-package.sh SOURCE_DIR SCRATCH_DIR VERSION
set -eu
source=$1
scratch=$2
version=$3
here=$(dirname "$0")

rm -rf "$scratch"
mkdir -p "$scratch/root"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The second build's tree lies deeper, so that no path of the first can match it.
jobs=$(($(nproc) / 2 + 1))
"$source/tools/build-deb" "$scratch/first" "$jobs" >"$scratch/first.list" &
first=$!
"$source/tools/build-deb" "$scratch/second/built/elsewhere" "$jobs" >"$scratch/second.list" || fail "the second build"
wait "$first" || fail "the first build"
[ $failures -eq 0 ] || exit 1

deb=$scratch/first/sorvane_${version}_$(dpkg --print-architecture).deb
dbgsym=$scratch/first/sorvane-dbgsym_${version}_$(dpkg --print-architecture).deb
for package in "$deb" "$dbgsym"; do
    [ -f "$package" ] || fail "no package ${package##*/}"
done
[ $failures -eq 0 ] || exit 1
for package in "$scratch"/first/*.deb; do
    cmp "$package" "$scratch/second/built/elsewhere/${package##*/}" ||
        fail "two builds of ${package##*/} differ"
done

field() { dpkg-deb --field "$deb" "$1"; }
# expect FIELD PATTERN: the field's value matches the shell pattern.
expect() {
    value=$(field "$1")
    # shellcheck disable=SC2254 # the expected value is a pattern on purpose
    case $value in
    $2) ;;
    *) fail "$1 is '$value', expected $2" ;;
    esac
}
expect Package sorvane
expect Version "$version"
expect Section utils
expect Depends '*libqt6widgets6*'
expect Depends '*libc6*'
expect Depends '*qt6-qpa-plugins*'
expect Depends '*qt6-translations-l10n*'
expect Depends '*fonts-ipafont-gothic | fonts-noto-cjk*'
expect Depends '*xdg-utils*'
expect Maintainer '* <*@*.*>'
# The source packages of what the programs link statically.
expect Built-Using '*glibc (= *)*'
expect Built-Using '*pugixml (= *)*'
expect Built-Using '*gcc-12 (= *)*'

mkdir "$scratch/control"
dpkg-deb -e "$deb" "$scratch/control"
conffiles=$(cat "$scratch/control/conffiles" 2>/dev/null || true)
[ "$conffiles" = /etc/xdg/autostart/org.sorvane.Sorvane.sorvboot.desktop ] ||
    fail "the conffiles are '$conffiles', not the autostart entry alone"
# The user enables the unit; installing the package enables it for nobody. An
# upgrade keeps it enabled where an administrator enabled it for every user.
postinst=$scratch/control/postinst
if grep -q 'deb-systemd-helper --user enable' "$postinst" 2>/dev/null &&
    ! grep -q 'deb-systemd-helper --user debian-installed' "$postinst"; then
    fail "installing the package enables the user unit for every user"
fi

# Info and pedantic tags are shown; errors and warnings fail.
if ! lintian --fail-on error,warning --info --pedantic "$deb" "$dbgsym" >"$scratch/lintian.log" 2>&1; then
    cat "$scratch/lintian.log" >&2
    fail "lintian"
fi

dpkg-deb -x "$deb" "$scratch/root"
dpkg-deb -x "$dbgsym" "$scratch/root"
# Control flow integrity cannot be had on Debian 12: the C library's start files
# carry no CET marks, so no program linked there is marked (ls is not either).
for program in usr/bin/sorvane usr/bin/sorvboot usr/libexec/sorvane/command usr/libexec/sorvane/subst; do
    options=--nocfprotection
    build_id=$(readelf -n "$scratch/root/$program" | sed -n 's/^ *Build ID: *//p')
    debug=$scratch/root/usr/lib/debug/.build-id/$(echo "$build_id" | cut -c1-2)/$(echo "$build_id" | cut -c3-).debug
    [ -f "$debug" ] || fail "the -dbgsym package has no symbols for $program"
    if [ "$program" != usr/bin/sorvane ]; then
        # hardening-check looks for the stack check among the functions a program
        # imports, and a static program imports none: the symbols of the -dbgsym
        # package show it linked in. Every object is compiled with
        # -fstack-protector-strong, the flag of dpkg-buildflags.
        options="$options --nostackprotector"
        readelf -sW "$debug" | grep -q ' FUNC .* __stack_chk_fail$' ||
            fail "$program has no stack protector"
    fi
    # shellcheck disable=SC2086 # the options are words
    hardening-check $options "$scratch/root/$program" >"$scratch/hardening.log" 2>&1 || {
        cat "$scratch/hardening.log" >&2
        fail "hardening-check $program"
    }
done

"$here/check-installed-tree.sh" "$scratch/root" || failures=$((failures + 1))
[ $failures -eq 0 ]
