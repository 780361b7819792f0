#!/bin/sh
# Checks a Sorvane installed under ROOT/usr (and ROOT/etc): every file where the
# desktop, man, systemd and the programs look for it, metadata that the
# software catalogue composes, and a login that restores a mapping through the
# installed autostart entry or user unit, with the stand-ins of that tree.
# Usage: check-installed-tree.sh ROOT
set -eu
root=$1
prefix=$root/usr
id=org.sorvane.Sorvane
entry=$root/etc/xdg/autostart/$id.sorvboot.desktop
unit=$prefix/lib/systemd/user/sorvboot.service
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
    share/icons/hicolor/48x48/apps/$id.png \
    share/icons/hicolor/64x64/apps/$id.png \
    share/icons/hicolor/128x128/apps/$id.png \
    share/icons/hicolor/256x256/apps/$id.png \
    share/icons/hicolor/scalable/apps/$id.svg \
    share/metainfo/org.sorvane.sorvane.metainfo.xml \
    share/man/man1/sorvane.1.gz \
    share/man/man1/sorvboot.1.gz \
    share/man/ja/man1/sorvane.1.gz \
    share/man/ja/man1/sorvboot.1.gz \
    share/doc/sorvane/README.md \
    share/doc/sorvane/README.ja.md \
    share/doc/sorvane/ARCHITECTURE.md \
    share/doc/sorvane/copyright \
    share/doc/sorvane/changelog.gz \
    share/doc/sorvane/docs/images/form1.png \
    share/doc/sorvane/docs/images/form3.png \
    lib/systemd/user/sorvboot.service; do
    [ -f "$prefix/$file" ] || fail "no file $file"
done
[ -f "$entry" ] || fail "no autostart entry in /etc/xdg/autostart"
# The READMEs' pictures are where the installed READMEs' links lead.
cat "$prefix/share/doc/sorvane/README.md" "$prefix/share/doc/sorvane/README.ja.md" |
    grep -o 'docs/images/[a-z0-9-]*\.png' >"$root/.pictures" || true
while read -r picture; do
    [ -f "$prefix/share/doc/sorvane/$picture" ] || fail "the README shows $picture, not installed"
done <"$root/.pictures"
rm -f "$root/.pictures"
for size in 48 64 128 256; do
    picture=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
    file "$picture" | grep -q "PNG image data, $size x $size," || fail "$picture is no $size px PNG"
done

# The metainfo, the desktop entry and the icons must agree with one another, and
# the software catalogue must take the component, icon and all, without a word
# against it. The component's id is the lower-case form of the desktop entry's.
component=org.sorvane.sorvane
appstreamcli validate-tree --pedantic --no-net "$root" >"$root/.validated" 2>&1 || fail "appstreamcli validate-tree"
if grep -q '^[EWIP]: ' "$root/.validated"; then
    cat "$root/.validated" >&2
    fail "appstreamcli validate-tree has remarks"
fi
rm -f "$root/.validated"
composed=$(mktemp -d)
if appstreamcli compose --no-net --origin sorvane --result-root="$composed" \
    --hints-dir="$composed/hints" "$root" >"$composed/log" 2>&1; then
    catalogue=$composed/usr/share/swcatalog
    zcat "$catalogue"/xml/sorvane.xml.gz | grep -q "<id>$component</id>" || fail "the catalogue has no $component"
    [ -f "$catalogue/icons/sorvane/64x64/$component.png" ] || fail "the catalogue has no 64 px icon"
    # Each remark on a component is one labelled line of the hints report.
    if grep -q 'class="label' "$composed/hints/sorvane.hints.html"; then
        sed 's/<[^>]*>/ /g' "$composed/hints/sorvane.hints.html" | grep -A2 '#' >&2 || true
        fail "appstreamcli compose has remarks"
    fi
else
    cat "$composed/log" >&2
    fail "appstreamcli compose"
fi
rm -rf "$composed"

# Every manual page renders as lintian renders it, without a warning (man takes
# the language from the page's folder), and gives whatis its name line; man -L ja
# finds the Japanese page.
for page in man1/sorvane man1/sorvboot ja/man1/sorvane ja/man1/sorvboot; do
    file=$prefix/share/man/$page.1.gz
    name=${page##*/}
    gzip -dc "$file" | grep -qi "^\.TH $name " || fail "$page.1.gz is no manual page"
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null) ||
        fail "man cannot render $page.1.gz"
    [ -z "$warnings" ] || fail "$page.1.gz renders with warnings: $warnings"
    lexgrog "$file" | grep -q ": \"$name - " || fail "whatis finds no name line in $page.1.gz"
done
for page in sorvane sorvboot; do
    found=$(LC_ALL=C.UTF-8 MANPATH=$prefix/share/man man -L ja -w "$page") || true
    [ "$found" = "$prefix/share/man/ja/man1/$page.1.gz" ] ||
        fail "man -L ja $page finds '$found', not the Japanese page"
done
if ldd "$prefix/bin/sorvane" | grep -q 'not found'; then
    fail "sorvane needs a library that is not installed"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/windows" "$scratch/a folder" "$scratch/bin"
printf '[Drive]\r\n4=q\r\n[Folder]\r\n4=%s\r\n' "$scratch/a folder" >"$scratch/windows/SORVTAB.ini"

# A systemctl that answers whether the user unit is enabled as told by
# $scratch/unit-state, and notes what it was asked.
cat >"$scratch/bin/systemctl" <<EOF
#!/bin/sh
echo "\$*" >>"$scratch/systemctl-asked"
[ "\$(cat "$scratch/unit-state")" = enabled ]
EOF
chmod +x "$scratch/bin/systemctl"

# login COMMAND...: runs COMMAND as a login does, with no display, the
# installed programs and that systemctl first on PATH and none of the build
# tree, and prints the drives folder's entries and their targets afterwards.
login() {
    rm -rf "$scratch/drives"
    mkdir "$scratch/drives"
    env -u DISPLAY -u WAYLAND_DISPLAY PATH="$scratch/bin:$prefix/bin:/usr/bin:/bin" \
        SORVANE_WINDIR="$scratch/windows" SORVANE_DRIVES="$scratch/drives" \
        XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" "$@" ||
        echo "ended with status $?"
    # The mapping command outlives sorvboot; give it the time to make its link.
    tries=0
    while [ ! -L "$scratch/drives/Q:" ] && [ $tries -lt 100 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    for link in "$scratch/drives"/*; do
        if [ -L "$link" ]; then
            echo "${link##*/} -> $(readlink "$link")"
        fi
    done
}
restored="Q: -> $scratch/a folder"

# The desktop starts the entry's Exec line; without a shell's help it is words
# in double quotes, which the shell splits the same way.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
echo disabled >"$scratch/unit-state"
result=$(eval "login $exec_line")
[ "$result" = "$restored" ] || fail "a desktop login restored '$result', not '$restored'"
grep -qx -- "--user --quiet is-enabled sorvboot.service" "$scratch/systemctl-asked" ||
    fail "the autostart entry did not ask whether the user unit is enabled"

echo enabled >"$scratch/unit-state"
result=$(eval "login $exec_line")
[ -z "$result" ] || fail "with the user unit enabled, the autostart entry restored '$result' too"

unit_line=$(sed -n 's/^ExecStart=//p' "$unit")
# shellcheck disable=SC2086 # the unit's command line is split into words
result=$(login $unit_line)
[ "$result" = "$restored" ] || fail "the user unit restored '$result', not '$restored'"

# The same under systemd, with the unit's sandbox.
status=0
"$(dirname "$0")/unit-restores.sh" "$root" || status=$?
[ $status -eq 0 ] || [ $status -eq 77 ] || fail "the user unit under systemd"

[ $failures -eq 0 ]
