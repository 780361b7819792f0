#!/usr/bin/python3
"""Usage: screen-reader-tree.py SORVANE

Runs the real manager SORVANE on a private X server and a private session bus,
with the accessibility bus a screen reader listens on, and reads its windows as
a screen reader does (AT-SPI): the main window is a frame, each row of the slot
list is described by its state and reason in Japanese, and the about box (with
its picture, a focusable image), the create dialog and the folder picker,
opened through the bus, are dialogs.

Skips (status 77) only when the accessibility packages are not installed; every
other failure fails, naming what it waited for. Debian's own Python, since the
AT-SPI bindings are Debian's packages.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WAIT_SECONDS = 20
SKIPPED = 77
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

MAIN = "Sorvane"
ABOUT = "Sorvaneのﾊﾞｰｼﾞｮﾝ情報"
CREATE = "仮想ドライブの作成 - Sorvane"
PICKER = "フォルダの選択"


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIPPED)


def fail(message):
    print(f"FAILED: {message}", file=sys.stderr)
    sys.exit(1)


try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    skip(f"no AT-SPI bindings for Python (gir1.2-atspi-2.0, python3-gi): {error}")
for program in ("Xvfb", "dbus-daemon"):
    if not shutil.which(program):
        skip(f"{program} is not installed")
if not os.access(BUS_LAUNCHER, os.X_OK):
    skip(f"{BUS_LAUNCHER} is not installed (at-spi2-core)")


def wait_for(what, find):
    """The first true value find() gives within WAIT_SECONDS, else a failure."""
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    fail(f"waited {WAIT_SECONDS} s for {what}")


def children(node):
    try:
        return [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except GLib.Error:
        return []  # a window that closed while it was read


def descendants(node):
    for child in children(node):
        if child is not None:
            yield child
            yield from descendants(child)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def application(pid):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def window(app, name):
    """The shown top-level window of `app` captioned `name`."""
    for candidate in children(app):
        if candidate is not None and candidate.get_name() == name and showing(candidate):
            return candidate
    return None


def named(node, role, name):
    """The first descendant of `node` with `role` whose name is `name`."""
    for candidate in descendants(node):
        if candidate.get_role() == role and candidate.get_name() == name:
            return candidate
    return None


def press(node, what):
    if node is None:
        fail(f"{what} is not on the accessibility bus")
    if "Action" not in node.get_interfaces() or node.get_n_actions() == 0:
        fail(f"{what} offers no action")
    node.do_action(0)


def expect_role(node, role, what):
    if node.get_role() != role:
        fail(f"{what} is a {node.get_role_name()}, not a {Atspi.role_get_name(role)}")


def start_x(work):
    ready = os.path.join(work, "display")
    with open(ready, "w") as out:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", "1280x800x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(out.fileno(),), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    number = wait_for("Xvfb to take connections",
                      lambda: open(ready).read().strip() or server.poll() is not None)
    if server.poll() is not None:
        fail("Xvfb ended before it took connections")
    return server, f":{number}"


def start_session_bus():
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        fail("the session bus gave no address")
    return bus, address


def main():
    if len(sys.argv) != 2:
        fail("usage: screen-reader-tree.py SORVANE")
    sorvane = os.path.abspath(sys.argv[1])
    started = []
    # In /var/tmp: a drive whose folder lies in /tmp is transient, not live.
    with tempfile.TemporaryDirectory(prefix="sorvane-a11y.", dir="/var/tmp") as work:
        try:
            run(sorvane, work, started)
        finally:
            for process in reversed(started):
                if process.poll() is None:
                    process.send_signal(signal.SIGTERM)
                    try:
                        process.wait(WAIT_SECONDS)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        process.wait()
    print("the screen reader's tree names every window's role and every row's state")


def run(sorvane, work, started):
    # The accessibility bus, which the session bus starts on demand, keeps its
    # socket in the runtime folder.
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    os.environ["XDG_RUNTIME_DIR"] = runtime
    server, display = start_x(work)
    started.append(server)
    os.environ["DISPLAY"] = display
    bus, address = start_session_bus()
    started.append(bus)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    Atspi.init()

    # A live, a missing and an unmapped slot; the rest unset.
    home = os.path.join(work, "home")
    drives = os.path.join(work, "drives")
    live = os.path.join(home, "作業 フォルダ")
    gone = os.path.join(home, "消えたフォルダ")
    kept = os.path.join(home, "資料")
    for folder in (live, kept, os.path.join(work, "windows")):
        os.makedirs(folder)
    os.makedirs(drives, mode=0o700)
    os.symlink(live, os.path.join(drives, "Z:"))
    with open(os.path.join(work, "windows", "SORVTAB.ini"), "w", encoding="utf-8") as store:
        store.write(f"[Drive]\n0=Z\n1=Y\n2=X\n[Folder]\n0={live}\n1={gone}\n2={kept}\n")
    # No restore has run in this session: each set row says so too.
    no_restore = ("\nこのセッションではログイン時の復元が実行されていません。\n"
                  "自動起動（sorvboot）が無効になっているか、systemd のユーザーユニットが有効なのに\n"
                  "ユーザーマネージャーが動いていない可能性があります。")
    expected = {
        0: f"接続済み\nZ: は「{live}」を指しています" + no_restore,
        1: f"フォルダなし\nフォルダ「{gone}」がないか、フォルダではありません" + no_restore,
        2: "未接続\nX: はドライブとして作成されていません" + no_restore,
        3: "未設定\nドライブ名が設定されていません",
    }

    environment = dict(os.environ, HOME=home,
                       SORVANE_WINDIR=os.path.join(work, "windows"), SORVANE_DRIVES=drives,
                       XDG_CONFIG_HOME=os.path.join(work, "config"),
                       XDG_DATA_HOME=os.path.join(work, "data"), QT_QPA_PLATFORM="xcb",
                       # Qt speaks to the bus only when it is asked to or a screen
                       # reader runs; no screen reader runs here.
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    manager = subprocess.Popen([sorvane], cwd=home, env=environment, stdin=subprocess.DEVNULL)
    started.append(manager)

    app = wait_for("the manager on the accessibility bus", lambda: application(manager.pid))
    main_window = wait_for(f'the main window "{MAIN}"', lambda: window(app, MAIN))
    expect_role(main_window, Atspi.Role.FRAME, "the main window")

    slots = wait_for("the slot list",
                     lambda: next((node for node in descendants(main_window)
                                   if node.get_role() == Atspi.Role.LIST), None))
    rows = children(slots)
    if len(rows) != 10:
        fail(f"the slot list has {len(rows)} rows, not 10")
    for row, description in expected.items():
        heard = rows[row].get_description()
        if heard != description:
            fail(f"row {row} ({rows[row].get_name()!r}) is described as {heard!r}, "
                 f"not {description!r}")

    about_item = wait_for("the about item of the menu",
                          lambda: named(main_window, Atspi.Role.MENU_ITEM,
                                        "このプログラムについて(A)"))
    press(about_item, "the about item")
    about = wait_for(f'the about box "{ABOUT}"', lambda: window(app, ABOUT))
    expect_role(about, Atspi.Role.DIALOG, "the about box")
    picture = named(about, Atspi.Role.IMAGE, "アイコン")
    if picture is None or not picture.get_state_set().contains(Atspi.StateType.FOCUSABLE):
        fail("the about box's picture is no focusable image named アイコン")
    press(named(about, Atspi.Role.PUSH_BUTTON, "OK"), "the about box's OK")
    wait_for("the about box to close", lambda: window(app, ABOUT) is None)

    # The create command on the unset slot 3, then the picker from its browse button.
    # A row's one action selects it, as a click does.
    press(rows[3], "row 3")
    wait_for("row 3 to be selected",
             lambda: rows[3].get_state_set().contains(Atspi.StateType.SELECTED))
    press(named(main_window, Atspi.Role.PUSH_BUTTON, "作成(N)"), "作成(N)")
    create = wait_for(f'the create dialog "{CREATE}"', lambda: window(app, CREATE))
    expect_role(create, Atspi.Role.DIALOG, "the create dialog")
    press(named(create, Atspi.Role.PUSH_BUTTON, "参照(F)"), "参照(F)")
    picker = wait_for(f'the folder picker "{PICKER}"', lambda: window(app, PICKER))
    expect_role(picker, Atspi.Role.DIALOG, "the folder picker")
    press(named(picker, Atspi.Role.PUSH_BUTTON, "キャンセル"), "the picker's キャンセル")
    wait_for("the folder picker to close", lambda: window(app, PICKER) is None)
    press(named(create, Atspi.Role.PUSH_BUTTON, "ｷｬﾝｾﾙ(C)"), "the create dialog's ｷｬﾝｾﾙ(C)")
    wait_for("the create dialog to close", lambda: window(app, CREATE) is None)
    if manager.poll() is not None:
        fail(f"the manager ended with status {manager.returncode}")


if __name__ == "__main__":
    main()
