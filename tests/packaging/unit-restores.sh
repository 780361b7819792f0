#!/bin/sh
# Starts the installed user unit the way systemd starts it in a login of a
# throw-away user, under a user manager of that user's own, and checks that the
# restorer, sandboxed as the unit says, still restores: a link in the drives
# folder for a folder in the home and one outside it, the GTK place and the
# letter in a Wine prefix; and that the follower it leaves behind, in the same
# sandbox, maps a folder made later and one on a file system mounted later.
# The user manager needs root here (a user, a mount namespace in which systemd
# counts as booted, a control group handed to the user); without those the
# check is skipped with status 77.
# Usage: unit-restores.sh ROOT
set -eu
root=$(realpath "$1")
unit=$root/usr/lib/systemd/user/sorvboot.service

skip() {
    echo "SKIP: the user unit's sandbox is not checked: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "it needs root"
[ -x /lib/systemd/systemd ] || skip "there is no systemd"
hierarchies=$(awk '$3 == "cgroup2" || ($3 == "cgroup" && $4 ~ /name=systemd/) { print $2 }' /proc/self/mounts)
[ -n "$hierarchies" ] || skip "there is no control group hierarchy for systemd"

user=sorvunit$$
useradd --create-home --shell /bin/sh "$user"
uid=$(id -u "$user")
home=$(getent passwd "$user" | cut -d: -f6)
runtime=/run/user/$uid
groups_made=
manager=
cleanup() {
    # Whatever runs in the user's control groups, the manager first.
    for group in $groups_made; do
        [ ! -e "$group/cgroup.kill" ] || echo 1 >"$group/cgroup.kill"
    done
    if [ -n "$manager" ]; then
        kill -KILL "$manager" 2>/dev/null || true
        wait "$manager" 2>/dev/null || true
    fi
    for group in $groups_made; do
        find "$group" -depth -type d -exec rmdir {} + 2>/dev/null || true
    done
    rm -rf "$runtime"
    userdel --remove "$user" 2>/dev/null || true
}
trap cleanup EXIT

# The user's session as a login leaves it: the runtime folder, a store with a
# slot for a folder in the home and one for a folder outside it, and a Wine
# prefix that asks for the letters.
mkdir -p "$runtime"
chown "$user:" "$runtime"
chmod 0700 "$runtime"
as_user() {
    setpriv --reuid="$uid" --regid="$(id -g "$user")" --init-groups \
        env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin \
        XDG_RUNTIME_DIR="$runtime" "$@"
}
as_user sh -c '
    mkdir -p "$HOME/.config/sorvane" "$HOME/a folder" "$HOME/.wine/dosdevices" "$HOME/disk"
    ln -s ../drive_c "$HOME/.wine/dosdevices/c:"
    printf "[Drive]\n4=q\n5=r\n6=s\n7=t\n[Folder]\n4=%s\n5=/usr/share\n6=%s\n7=%s\n" \
        "$HOME/a folder" "$HOME/later" "$HOME/disk/photos" >"$HOME/.config/sorvane/SORVTAB.ini"
    printf "[Options]\nWinePrefixes=auto\n" >>"$HOME/.config/sorvane/SORVTAB.ini"
    # The installed unit as it is, its command found among the installed programs.
    mkdir -p "$HOME/.config/systemd/user/sorvboot.service.d"
    printf "[Service]\nExecSearchPath=%s\n" "$1" \
        >"$HOME/.config/systemd/user/sorvboot.service.d/installed-tree.conf"
' sh "$root/usr/bin"

for hierarchy in $hierarchies; do
    mkdir "$hierarchy/$user"
    groups_made="$groups_made $hierarchy/$user"
    chown -R "$user:" "$hierarchy/$user"
done

# In a mount namespace of its own, systemd counts as booted and the user manager
# runs in its own control group; the unit comes from the installed tree.
# Private towards the machine, but shared within: the unit's own namespace is a
# slave of this one, as of a real login's, so a mount made here reaches it.
unshare --mount --propagation private sh -c '
    mount --make-rshared /
    if [ ! -d /run/systemd/system ]; then
        mkdir -p /run/systemd
        mount -t tmpfs tmpfs /run/systemd
        mkdir /run/systemd/system
    fi
    for group in $1; do
        echo $$ >"$group/cgroup.procs"
    done
    shift
    exec "$@"
' sh "$groups_made" setpriv --reuid="$uid" --regid="$(id -g "$user")" --init-groups \
    env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin \
    XDG_RUNTIME_DIR="$runtime" SYSTEMD_LOG_TARGET=console SYSTEMD_UNIT_PATH="$(dirname "$unit"):" \
    /lib/systemd/systemd --user >"$home/manager.log" 2>&1 &
manager=$!
# systemctl too counts systemd as booted only in the manager's mount namespace.
user_systemctl() {
    nsenter --target "$manager" --mount setpriv --reuid="$uid" --regid="$(id -g "$user")" \
        --init-groups env -i HOME="$home" XDG_RUNTIME_DIR="$runtime" systemctl --user "$@"
}
tries=0
until user_systemctl is-system-running >/dev/null 2>&1 ||
    [ "$(user_systemctl is-system-running 2>/dev/null)" = degraded ]; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 "$manager" 2>/dev/null; then
        cat "$home/manager.log" >&2
        echo "FAIL: the user manager did not start" >&2
        exit 1
    fi
    sleep 0.05
done

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
user_systemctl start sorvboot.service || fail "the unit did not start"
result=$(user_systemctl show --property=Result --value sorvboot.service)
[ "$result" = success ] || fail "the unit ended with '$result'"
fragment=$(user_systemctl show --property=FragmentPath --value sorvboot.service)
[ "$fragment" = "$unit" ] || fail "the manager ran $fragment, not the installed unit"

# The mapping commands outlive sorvboot; give them the time to make their links.
drives=$runtime/sorvane/drives
tries=0
while { [ ! -L "$drives/Q:" ] || [ ! -L "$drives/R:" ]; } && [ $tries -lt 100 ]; do
    sleep 0.05
    tries=$((tries + 1))
done
[ "$(readlink "$drives/Q:")" = "$home/a folder" ] || fail "no link Q: to the folder in the home"
[ "$(readlink "$drives/R:")" = /usr/share ] || fail "no link R: to the folder outside the home"
grep -q "Q:" "$home/.config/gtk-3.0/bookmarks" 2>/dev/null || fail "no GTK place for Q:"
[ "$(readlink "$home/.wine/dosdevices/q:")" = "$drives/Q:" ] || fail "no Wine letter q:"

# Two folders were missing: the restorer stays, asleep, and maps each when it
# appears, through inotify and the mount table, within the sandbox.
in_manager() {
    nsenter --target "$manager" --mount "$@"
}
appears() {
    tries=0
    while [ ! -L "$drives/$1" ] && [ $tries -lt 600 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    [ -L "$drives/$1" ]
}
[ "$(user_systemctl show --property=SubState --value sorvboot.service)" = running ] ||
    fail "the restorer did not stay for the missing folders"
as_user mkdir "$home/later"
appears S: || fail "no link S: to the folder made later"
in_manager mount -t tmpfs -o mode=0755,uid="$uid" sorvane-unit "$home/disk" ||
    fail "cannot mount the disk"
in_manager setpriv --reuid="$uid" --regid="$(id -g "$user")" --init-groups mkdir "$home/disk/photos"
appears T: || fail "no link T: to the folder on the disk mounted later"
tries=0
until [ "$(user_systemctl show --property=SubState --value sorvboot.service)" = exited ] ||
    [ $tries -gt 600 ]; do
    sleep 0.05
    tries=$((tries + 1))
done
[ $tries -le 600 ] || fail "the restorer stayed with nothing to wait for"
if [ $failures -ne 0 ]; then
    user_systemctl status sorvboot.service >&2 || true
    cat "$home/manager.log" >&2
fi
user_systemctl exit || true
[ $failures -eq 0 ]
