#!/bin/sh
# Checks a Sorvane installed under ROOT/usr: every file where the desktop, man and
# the programs look for it, nothing placed where it would start by itself, and an
# installed sorvboot that restores a mapping through the stand-ins of that tree.
# Usage: check-installed-tree.sh ROOT
set -eu
root=$1
prefix=$root/usr
id=org.sorvane.Sorvane
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for program in bin/sorvane bin/sorvboot libexec/sorvane/command libexec/sorvane/subst; do
    if [ ! -f "$prefix/$program" ] || [ ! -x "$prefix/$program" ]; then
        fail "no program $program"
    fi
done
for file in \
    share/applications/$id.desktop \
    share/icons/hicolor/16x16/apps/$id.png \
    share/icons/hicolor/32x32/apps/$id.png \
    share/metainfo/$id.metainfo.xml \
    share/man/man1/sorvane.1.gz \
    share/man/man1/sorvboot.1.gz \
    share/doc/sorvane/README.md \
    share/doc/sorvane/ARCHITECTURE.md \
    share/doc/sorvane/examples/$id.sorvboot.desktop \
    share/doc/sorvane/examples/sorvboot.service; do
    [ -f "$prefix/$file" ] || fail "no file $file"
done

# Starting the restorer at login is the user's choice: no autostart location.
for place in etc/xdg/autostart etc/systemd lib/systemd usr/lib/systemd usr/share/systemd; do
    [ ! -e "$root/$place" ] || fail "$place is installed"
done

# The metainfo, the desktop entry and the icons must agree with one another.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

for page in sorvane sorvboot; do
    gzip -dc "$prefix/share/man/man1/$page.1.gz" | grep -qi "^\.TH $page " ||
        fail "$page.1.gz is no manual page"
done
if ldd "$prefix/bin/sorvane" | grep -q 'not found'; then
    fail "sorvane needs a library that is not installed"
fi

# A store with one set slot; the installed restorer must map it through its own
# stand-ins, with no display and none of the build tree on PATH.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/windows" "$scratch/drives" "$scratch/a folder"
printf '[Drive]\r\n4=q\r\n[Folder]\r\n4=%s\r\n' "$scratch/a folder" >"$scratch/windows/SORVTAB.ini"
if env -u DISPLAY -u WAYLAND_DISPLAY PATH=/usr/bin:/bin \
    SORVANE_WINDIR="$scratch/windows" SORVANE_DRIVES="$scratch/drives" \
    "$prefix/bin/sorvboot"; then
    # The mapping command outlives sorvboot; wait for it to finish its one link.
    tries=0
    while [ ! -L "$scratch/drives/Q:" ] && [ $tries -lt 200 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    target=$(readlink "$scratch/drives/Q:" || true)
    [ "$target" = "$scratch/a folder" ] || fail "the restorer made no link Q: to the folder"
    [ "$(ls -A "$scratch/drives")" = "Q:" ] || fail "the drives folder holds more than Q:"
else
    fail "the installed sorvboot ended with status $?"
fi

[ $failures -eq 0 ]
