#!/usr/bin/env bash
# Usage: manager-walkthrough.sh SORVANE CAPTURES
#
# Runs the real manager SORVANE on a private X server and uses it as a person
# does, with keys and clicks: maps a folder to Z: in slot 0, changes that slot to
# another folder on Y:, deletes it, is refused a folder named with a line break,
# maps one named with bytes that are not UTF-8, and leaves through the exit
# question (Cancel first, then OK). After each step it checks what a user would check: the drive
# links in the drives folder and the slot store. Every window it meets is saved
# as a PNG in CAPTURES. A failure names the window or the result it waited for.
set -euo pipefail

sorvane=$1
CAPTURES=$2
source "$(dirname "${BASH_SOURCE[0]}")/xdriver.sh"

readonly MAIN="Sorvane"
readonly CREATE="仮想ドライブの作成 - Sorvane"
readonly PICKER="フォルダの選択"
readonly BOX="Sorvane"
readonly CLASS="sorvane"

# Places in the windows in pixels, from their designed twips (15 to a pixel):
# the main window's client area below its menu bar, the middle of the first row
# of List1 (at 240, 360 in that area), and the middle of the picker's OK button.
readonly MAIN_CLIENT_HEIGHT=199
readonly ROW0_X=76 ROW0_Y_IN_CLIENT=33
# The state icon before a row's text sits in the first 16 pixels of the list;
# the row's text follows it.
readonly ICON_LEFT=17 ICON_WIDTH=16 TEXT_LEFT=34 TEXT_WIDTH=220 ROW_HALF=7
readonly PICKER_OK_X=40 PICKER_OK_Y=200

# In /var/tmp, which outlives a reboot: a drive whose folder lies in /tmp is
# transient, and the captures show the drives as they usually are, live.
work=$(realpath "$(mktemp -d /var/tmp/sorvane-e2e.XXXXXX)")
# The picker opens in the manager's current folder: two folders to pick there,
# the second with a blank and Japanese in its name. A short path of its own, so
# that the rows in the captures show their arrow and letter.
start=$(realpath "$(mktemp -d /var/tmp/home.XXXX)")
sorvane_pid=

cleanup() {
    if [[ -n $sorvane_pid ]] && kill -0 "$sorvane_pid" 2>/dev/null; then
        kill "$sorvane_pid" 2>/dev/null || true
        wait "$sorvane_pid" 2>/dev/null || true
    fi
    x_stop
    rm -rf "$work" "$start"
}
trap cleanup EXIT
# A run stopped from outside (a CTest timeout) still ends Xvfb and the manager.
trap 'exit 143' TERM HUP
trap 'exit 130' INT

rm -rf "$CAPTURES"
mkdir -p "$CAPTURES"
mkdir -p "$work/windows" "$work/drives" "$work/user" "$work/runtime"
chmod 700 "$work/drives" "$work/runtime"
first="$start/Documents"
second="$start/写真 2024"
# Names that are not text: sorted after the two above, a folder holding one
# named with Latin-1 bytes (not UTF-8) and one named with a line break.
odd="$start/ｚ変な名前"
latin1="$odd/caf"$'\xe9'
line_break="$odd/line"$'\n'"break"
mkdir -p "$first" "$second" "$latin1" "$line_break"
store="$work/windows/SORVTAB.ini"

# store_value SECTION KEY: the value under KEY in SECTION of the slot store, as
# the manager wrote it (names compared without regard to case).
store_value() {
    [[ -f $store ]] || return 0
    awk -v section="$1" -v key="$2" '
        /^\[.*\]/ { inside = (tolower($0) == "[" tolower(section) "]"); next }
        inside && index($0, "=") {
            if (tolower(substr($0, 1, index($0, "=") - 1)) == tolower(key)) {
                print substr($0, index($0, "=") + 1); exit
            }
        }' "$store"
}

# expect_slot0 LETTER FOLDER WHEN: the store is written once the question has
# gone; wait until slot 0 holds LETTER and FOLDER.
expect_slot0() {
    local letter=$1 folder=$2 when=$3 deadline=$((SECONDS + WAIT_SECONDS))
    local stored_letter stored_folder
    while :; do
        stored_letter=$(store_value Drive 0)
        stored_folder=$(store_value Folder 0)
        [[ $stored_letter == "$letter" && $stored_folder == "$folder" ]] && return 0
        ((SECONDS < deadline)) || break
        sleep 0.1
    done
    fail "$when: slot 0 holds Drive \"$stored_letter\" and Folder \"$stored_folder\"," \
        "not \"$letter\" and \"$folder\""
}

# wait_link LETTER FOLDER WHEN: the mapping command runs on its own, unwaited;
# wait until the drives folder holds LETTER: pointing at FOLDER.
wait_link() {
    local link="$work/drives/$1:" deadline=$((SECONDS + WAIT_SECONDS))
    while ((SECONDS < deadline)); do
        [[ -L $link && $(readlink "$link") == "$2" ]] && return 0
        sleep 0.1
    done
    fail "$3: waited $WAIT_SECONDS s for the link $1: to $2; the drives folder holds:" \
        "$(ls -l "$work/drives")"
}

# wait_no_link LETTER WHEN: waits until the removal command has taken LETTER: away.
wait_no_link() {
    local link="$work/drives/$1:" deadline=$((SECONDS + WAIT_SECONDS))
    while ((SECONDS < deadline)); do
        [[ ! -L $link ]] && return 0
        sleep 0.1
    done
    fail "$2: waited $WAIT_SECONDS s for the link $1: to go"
}

# select_row0: clicks the row of slot 0 in the main window.
select_row0() {
    local menu_bar=$(($(window_height "$main") - MAIN_CLIENT_HEIGHT))
    click "$main" "$ROW0_X" $((menu_bar + ROW0_Y_IN_CLIENT))
    # Off the list again, so that no row's tooltip covers what is captured.
    xdotool mousemove 0 0
}

# row0_part LEFT WIDTH FILE: saves that strip of slot 0's row in the main window
# as the PNG FILE.
row0_part() {
    local menu_bar=$(($(window_height "$main") - MAIN_CLIENT_HEIGHT))
    local top=$((menu_bar + ROW0_Y_IN_CLIENT - ROW_HALF))
    xwd -silent -id "$main" -out "$work/row0.xwd" || fail "cannot grab the main window"
    convert "xwd:$work/row0.xwd" -crop "${1}x$((2 * ROW_HALF))+$2+$top" +repage "png:$3" ||
        fail "cannot cut slot 0's row out of the main window"
}

# differing_pixels A B: how many pixels of the PNGs A and B differ.
differing_pixels() {
    compare -metric AE "$1" "$2" null: 2>&1 || true
}

# pick_folder DOWNS NAME: in the create dialog, browses, moves DOWNS entries down
# from the open folder, opens that entry with Enter and confirms with OK.
pick_folder() {
    local downs=$1 name=$2 down_keys=() i
    keys "$create" alt+f
    picker=$(wait_window "$PICKER" "the folder picker after Alt+F")
    capture "$picker" "$name-picker"
    for ((i = 0; i < downs; ++i)); do down_keys+=(Down); done
    keys "$picker" "${down_keys[@]}" Return
    capture "$picker" "$name-picker-opened"
    click "$picker" "$PICKER_OK_X" "$PICKER_OK_Y"
    wait_gone "$picker" "the folder picker after its OK"
}

# pick_odd_folder DOWNS NAME: in the create dialog, browses, opens the folder of
# odd names (third below the open folder), moves DOWNS entries down from it, opens
# that entry and confirms with OK.
pick_odd_folder() {
    local downs=$1 name=$2 down_keys=() i
    keys "$create" alt+f
    picker=$(wait_window "$PICKER" "the folder picker after Alt+F")
    for ((i = 0; i < downs; ++i)); do down_keys+=(Down); done
    keys "$picker" Down Down Down Return "${down_keys[@]}" Return
    capture "$picker" "$name-picker-opened"
    click "$picker" "$PICKER_OK_X" "$PICKER_OK_Y"
    wait_gone "$picker" "the folder picker after its OK"
}

# expect_focus ID WHAT: the keyboard focus is in window ID (or a window of it).
expect_focus() {
    local deadline=$((SECONDS + WAIT_SECONDS)) focused
    while :; do
        focused=$(xdotool getwindowfocus 2>/dev/null || true)
        [[ $focused == "$1" ]] && return 0
        ((SECONDS < deadline)) || break
        sleep 0.1
    done
    fail "$2: the focus is in window $focused, not in $1"
}

# answer_yes KEY WHAT NAME: waits for the question WHAT, a message box beside the
# main window, saves it as NAME and answers Yes with KEY.
answer_yes() {
    local how=$1 what=$2
    box=$(wait_window "$BOX" "$what" "$main")
    capture "$box" "$3"
    keys "$box" "$how"
    wait_gone "$box" "$what"
}

export SORVANE_WINDIR="$work/windows" SORVANE_DRIVES="$work/drives"
export HOME="$work/user" XDG_CONFIG_HOME="$work/user/.config" XDG_RUNTIME_DIR="$work/runtime"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER

x_start
PROGRAM_LOG="$CAPTURES/sorvane.log"
(cd "$start" && exec "$sorvane" </dev/null >"$PROGRAM_LOG" 2>&1) &
sorvane_pid=$!

main=$(wait_window "$MAIN" "the main window at start")
capture "$main" 01-main-start

# Map the first folder to Z: in slot 0.
select_row0
keys "$main" alt+n
create=$(wait_window "$CREATE" "the create dialog after Alt+N on the unset slot 0")
capture "$create" 02-create-open
pick_folder 1 03
capture "$create" 04-create-folder-chosen
keys "$create" alt+m
answer_yes alt+y "the create question after Alt+M" 05-create-question
wait_gone "$create" "the create dialog after Yes"
expect_slot0 Z "$first" "after creating Z:"
wait_link Z "$first" "after creating Z:"
capture "$main" 06-main-created

# The link removed from outside while the window is open: the live row's icon
# turns, its text stays.
row0_part "$ICON_WIDTH" "$ICON_LEFT" "$work/icon-live.png"
row0_part "$TEXT_WIDTH" "$TEXT_LEFT" "$work/text-live.png"
rm "$work/drives/Z:"
deadline=$((SECONDS + WAIT_SECONDS))
while row0_part "$ICON_WIDTH" "$ICON_LEFT" "$work/icon-now.png" &&
    [[ $(differing_pixels "$work/icon-live.png" "$work/icon-now.png") == 0 ]]; do
    ((SECONDS < deadline)) || fail "slot 0's icon did not change when its link was removed"
    sleep 0.1
done
row0_part "$TEXT_WIDTH" "$TEXT_LEFT" "$work/text-now.png"
[[ $(differing_pixels "$work/text-live.png" "$work/text-now.png") == 0 ]] ||
    fail "slot 0's text changed when its link was removed"
capture "$main" 06b-main-link-removed-outside
ln -s "$first" "$work/drives/Z:"

# Change slot 0 to the second folder on Y:.
select_row0
keys "$main" alt+n
answer_yes alt+y "the change question after Alt+N on the set slot 0" 07-change-question
create=$(wait_window "$CREATE" "the create dialog after Yes to the change question")
expect_slot0 "" "" "with the change dialog open"
wait_no_link Z "with the change dialog open"
pick_folder 2 08
keys "$create" alt+l ctrl+a
type_text "$create" Y
capture "$create" 09-create-changed
keys "$create" alt+m
answer_yes Return "the create question after Alt+M in the change" 10-change-create-question
wait_gone "$create" "the create dialog after Enter on Yes"
expect_slot0 Y "$second" "after changing to Y:"
wait_link Y "$second" "after changing to Y:"
capture "$main" 11-main-changed

# Delete slot 0.
select_row0
keys "$main" alt+d
answer_yes alt+y "the delete question after Alt+D" 12-delete-question
expect_slot0 "" "" "after deleting"
wait_no_link Y "after deleting"
capture "$main" 13-main-deleted

# A folder named with a line break cannot be stored: the create dialog refuses it
# with a message before anything is started or written, and keeps the focus.
select_row0
keys "$main" alt+n
create=$(wait_window "$CREATE" "the create dialog for the folder with a line break")
pick_odd_folder 2 17
capture "$create" 18-create-line-break-chosen
keys "$create" alt+m
box=$(wait_window "$BOX" "the refusal of the folder with a line break" "$main")
capture "$box" 19-line-break-refused
keys "$box" Return
wait_gone "$box" "the refusal after Enter"
expect_focus "$create" "after the refusal"
expect_slot0 "" "" "after the refusal"
[[ -z $(ls -A "$work/drives") ]] || fail "after the refusal: the drives folder holds $(ls "$work/drives")"
keys "$create" alt+c
wait_gone "$create" "the create dialog after Cancel"

# A folder named with bytes that are not UTF-8 maps exactly that folder.
select_row0
keys "$main" alt+n
create=$(wait_window "$CREATE" "the create dialog for the folder not named in UTF-8")
pick_odd_folder 1 20
capture "$create" 21-create-latin1-chosen
keys "$create" alt+m
answer_yes alt+y "the create question for the folder not named in UTF-8" 22-latin1-question
wait_gone "$create" "the create dialog after Yes"
expect_slot0 Z "$latin1" "after creating Z: on the folder not named in UTF-8"
wait_link Z "$latin1" "after creating Z: on the folder not named in UTF-8"
capture "$main" 23-main-latin1-created

# The exit button, answered with Cancel: the window stays.
keys "$main" alt+x
box=$(wait_window "$BOX" "the exit question after Alt+X" "$main")
capture "$box" 14-exit-question
keys "$box" Escape
wait_gone "$box" "the exit question after Escape"
kill -0 "$sorvane_pid" 2>/dev/null || fail "the manager ended although the exit was cancelled"
shown=$(visible_windows "$MAIN")
grep -qx "$main" <<<"$shown" ||
    fail "the main window went although the exit was cancelled"

# The exit item of the file menu, answered with OK: the program ends, status 0.
keys "$main" alt+f
menu=$(wait_menu "$CLASS" "the file menu after Alt+F")
capture "$menu" 15-file-menu
press x
box=$(wait_window "$BOX" "the exit question after the menu's exit item" "$main")
capture "$box" 16-exit-question-from-menu
keys "$box" Return
deadline=$((SECONDS + WAIT_SECONDS))
while kill -0 "$sorvane_pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
kill -0 "$sorvane_pid" 2>/dev/null && fail "the manager still runs $WAIT_SECONDS s after OK to exit"
status=0
wait "$sorvane_pid" || status=$?
sorvane_pid=
((status == 0)) || fail "the manager ended with status $status after OK to exit"
echo "walkthrough passed; the captures are in $CAPTURES"
