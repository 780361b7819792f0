# shellcheck shell=bash
# Helpers for driving a program's windows on a private X server the way a person
# does: keys and clicks through XTEST, windows found by their captions, every
# wait bounded. Sourced by the walkthrough scripts; needs Xvfb, xdotool, xwd,
# xwininfo and ImageMagick.
#
# The caller sets CAPTURES (the folder for the PNG captures) and may set
# WAIT_SECONDS (the bound of every wait, default 20) before calling x_start, and
# PROGRAM_LOG (the driven program's output, shown on a failure).

WAIT_SECONDS=${WAIT_SECONDS:-20}
X_PID=

# fail MESSAGE: reports the step that failed, keeps a picture of the whole screen
# for the reviewer, and ends the script with status 1.
fail() {
    echo "FAILED: $*" >&2
    if [[ -s ${PROGRAM_LOG:-} ]]; then
        echo "the program's output:" >&2
        cat "$PROGRAM_LOG" >&2
    fi
    if [[ -n ${DISPLAY:-} ]]; then
        xwd -silent -root -out "$CAPTURES/failure-screen.xwd" 2>/dev/null &&
            convert "xwd:$CAPTURES/failure-screen.xwd" "png:$CAPTURES/failure-screen.png" &&
            rm -f "$CAPTURES/failure-screen.xwd" &&
            echo "the screen at the failure: $CAPTURES/failure-screen.png" >&2
    fi
    exit 1
}

# x_start: starts Xvfb on a display number that it picks itself (so parallel runs
# never collide) and exports DISPLAY once the server accepts connections. No
# window manager runs: the helpers below give the focus themselves.
x_start() {
    local ready
    ready=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset \
        3>"$ready" </dev/null >/dev/null 2>&1 &
    X_PID=$!
    local deadline=$((SECONDS + WAIT_SECONDS))
    while [[ ! -s $ready ]]; do
        kill -0 "$X_PID" 2>/dev/null || fail "Xvfb ended before it took connections"
        ((SECONDS < deadline)) || fail "Xvfb took no connections within $WAIT_SECONDS s"
        sleep 0.1
    done
    DISPLAY=":$(tr -d '[:space:]' <"$ready")"
    export DISPLAY
    rm -f "$ready"
}

# x_stop: ends the X server started by x_start, if it runs.
x_stop() {
    if [[ -n $X_PID ]]; then
        kill "$X_PID" 2>/dev/null || true
        wait "$X_PID" 2>/dev/null || true
        X_PID=
    fi
}

# visible_windows CAPTION: the ids of the mapped windows whose caption is exactly
# CAPTION (xdotool matches captions without regard to case, so they are compared
# exactly here), one a line.
visible_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1" ]] && echo "$id"
    done
    return 0
}

# wait_window CAPTION WHAT [EXCEPT_ID]: prints the id of the first mapped window
# captioned CAPTION other than EXCEPT_ID, waiting for it at most WAIT_SECONDS;
# WHAT names the window in the failure message.
wait_window() {
    local caption=$1 what=$2 except=${3:-} id
    local deadline=$((SECONDS + WAIT_SECONDS))
    while ((SECONDS < deadline)); do
        for id in $(visible_windows "$caption"); do
            [[ $id != "$except" ]] && echo "$id" && return 0
        done
        sleep 0.1
    done
    fail "waited $WAIT_SECONDS s for $what, the window \"$caption\""
}

# wait_menu CLASS WHAT: prints the id of the first shown pop-up menu of the
# program whose window class is CLASS, waiting for it at most WAIT_SECONDS. Menus
# have no caption to find them by.
wait_menu() {
    local class=$1 what=$2 id
    local deadline=$((SECONDS + WAIT_SECONDS))
    while ((SECONDS < deadline)); do
        for id in $(xdotool search --onlyvisible --classname "^$class\$" 2>/dev/null); do
            xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q POPUP_MENU &&
                echo "$id" && return 0
        done
        sleep 0.1
    done
    fail "waited $WAIT_SECONDS s for $what, a pop-up menu of $class"
}

# wait_gone ID WHAT: waits at most WAIT_SECONDS until window ID is no longer
# shown (unmapped or destroyed).
wait_gone() {
    local id=$1 what=$2
    local deadline=$((SECONDS + WAIT_SECONDS))
    while ((SECONDS < deadline)); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.1
    done
    fail "waited $WAIT_SECONDS s for $what to close"
}

# focus ID: gives window ID the keyboard focus, as a window manager would on a
# click, and waits until the server has it there.
focus() {
    timeout "$WAIT_SECONDS" xdotool windowfocus --sync "$1" ||
        fail "window $1 did not take the focus within $WAIT_SECONDS s"
}

# keys ID KEY...: gives window ID the focus and presses the keys there, one
# after the other ("alt+n", "Return", "Down").
keys() {
    local id=$1
    shift
    focus "$id"
    press "$@"
}

# press KEY...: presses the keys wherever the focus or a pop-up's grab is now.
press() {
    xdotool key --clearmodifiers --delay 60 "$@" || fail "xdotool could not press $*"
}

# type_text ID TEXT: gives window ID the focus and types TEXT.
type_text() {
    focus "$1"
    xdotool type --clearmodifiers --delay 60 "$2" || fail "xdotool could not type $2"
}

# click ID X Y [REPEAT]: moves the pointer to X, Y within window ID and clicks
# the left button REPEAT times (2 for a double click).
click() {
    xdotool mousemove --sync --window "$1" "$2" "$3" click --repeat "${4:-1}" 1 ||
        fail "xdotool could not click at $2,$3 in window $1"
}

# window_height ID: the height in pixels of window ID.
window_height() {
    xwininfo -id "$1" | awk '/^ *Height:/ { print $2 }'
}

# capture ID NAME: saves what window ID shows as CAPTURES/NAME.png. A window may
# still be painting when it is first mapped, so the picture is taken once two
# grabs in a row agree.
capture() {
    local id=$1 name=$2 previous="$CAPTURES/.$2.previous.xwd" current="$CAPTURES/.$2.xwd"
    local deadline=$((SECONDS + WAIT_SECONDS))
    xwd -silent -id "$id" -out "$previous" || fail "cannot grab window $id for $name"
    while ((SECONDS < deadline)); do
        sleep 0.15
        xwd -silent -id "$id" -out "$current" || fail "cannot grab window $id for $name"
        if cmp -s "$previous" "$current"; then
            convert "xwd:$current" "png:$CAPTURES/$name.png" || fail "cannot write $name.png"
            rm -f "$previous" "$current"
            return 0
        fi
        mv "$current" "$previous"
    done
    fail "window $id for $name kept changing for $WAIT_SECONDS s"
}
