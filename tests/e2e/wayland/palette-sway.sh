#!/usr/bin/env bash
# The palette on sway, as a user meets it: `pelto doctor` finds no shortcut and says how to get
# one, `pelto doctor --bind` binds the palette's key in the running sway, that key runs
# `pelto palette`, "email" + Return types a value into foot, into a Qt text field and, ten times
# in a row after a Wayland client owned the clipboard, into a Qt field under XWayland; the
# clipboard held before (text, a PNG, each Wayland owner's text) comes back, and no window of
# Pelto's ever takes the focus from the field. `pelto doctor` for the session is kept as an artifact.
# Usage: palette-sway.sh --pelto PELTO --text-target PROGRAM --artifacts DIR
set -euo pipefail
while (($#)); do
    case $1 in
    --pelto) PELTO=$2; shift 2 ;;
    --text-target) TEXT_TARGET=$2; shift 2 ;;
    --artifacts) ARTIFACTS=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 64 ;;
    esac
done
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/e2e/wayland/sway.sh
source "$here/sway.sh"
mkdir -p "$ARTIFACTS"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

SWAY_STAGE="PELTO TEXT_TARGET"
sway_start
work=$SWAY_DIR/work
mkdir -p "$SWAY_DIR/home/.config/Pelto"
# A Qt field under another name is listed as a terminal, beside foot.
printf '[General]\nqrvworks.pelto.firstRunCompleted=true\nterminalWindowClasses=foot,qt-terminal-field\n' \
    >"$SWAY_DIR/home/.config/Pelto/Pelto.ini"
((EUID != 0)) || chown -R "$SWAY_TEST_USER:" "$SWAY_DIR/home"

# focused_app: the app_id (or X class) of the window sway says has the focus, or nothing.
focused_app() {
    as_test_user swaymsg -t get_tree -r | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("focused"):
        return node.get("app_id") or (node.get("window_properties") or {}).get("class") or ""
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = walk(child)
        if found is not None:
            return found
    return None
print(walk(json.load(sys.stdin)) or "")'
}
# pelto_windows: how many toplevel windows of Pelto's sway knows.
pelto_windows() {
    as_test_user swaymsg -t get_tree -r | grep -c '"app_id": "pelto"' || true
}
is_focused() { test "$(focused_app)" = "$1"; }
# count_above COUNTER N: COUNTER (a function printing a number) prints more than N.
count_above() { (($("$1") > $2)); }
palette_logged() { grep -c "Quick Inject Palette shown" "$SWAY_DIR/pelto.log" || true; }
posted() { grep -c "Posted Ctrl" "$SWAY_DIR/pelto.log" || true; }

sway_spawn pelto env PELTO_LOG_STDERR=1 PELTO_RESOURCE_DIR="${PELTO_RESOURCE_DIR:-}" "$PELTO"
sway_wait 20 grep -q "Registry loaded" "$SWAY_DIR/pelto.log" || fail "Pelto did not start"
status=0
as_test_user "$PELTO" doctor >"$ARTIFACTS/doctor-sway-unbound.txt" || status=$?
((status == 1)) || fail "doctor without a shortcut exited with $status"
grep -q "^shortcut: desktop shortcut" "$ARTIFACTS/doctor-sway-unbound.txt" || fail "doctor: a shortcut?"
grep -q "fix: run \`pelto doctor --bind\`" "$ARTIFACTS/doctor-sway-unbound.txt" || fail "doctor: no fix"
status=0
as_test_user "$PELTO" doctor --bind >"$ARTIFACTS/doctor-sway.txt" || status=$?
cat "$ARTIFACTS/doctor-sway.txt"
((status == 0)) || fail "doctor --bind exited with $status"
for expected in "^Bound Super+Shift+M" "^bindsym Shift+Mod4+m exec" "^shortcut: sway binding" \
    "^Bound Super+Shift+B" "^bindsym Shift+Mod4+b exec .* open batch$" \
    "^palette: layer shell overlay" "^clipboard: wlr data control" "^typing: virtual keyboard" \
    "^restore: wlr data control"; do
    grep -q "$expected" "$ARTIFACTS/doctor-sway.txt" || fail "doctor --bind: no \"$expected\""
done

# A plain doctor afterwards finds the key bound at run time, which sway's configuration lacks.
status=0
as_test_user "$PELTO" doctor >"$ARTIFACTS/doctor-sway-after-bind.txt" || status=$?
cat "$ARTIFACTS/doctor-sway-after-bind.txt"
((status == 0)) || fail "doctor after --bind exited with $status"
grep -q "^  \* sway binding: a key bound in sway runs" "$ARTIFACTS/doctor-sway-after-bind.txt" ||
    fail "doctor after --bind: no sway binding"
! grep -qi "kbuildsycoca\|Allow remote interaction" "$ARTIFACTS/doctor-sway-after-bind.txt" ||
    fail "doctor on sway gives another desktop's fix"

# type_into APP_ID CHECK: opens the palette with the bound key over the focused APP_ID window,
# types "email" + Return, and waits until CHECK (a command) sees the value arrive.
type_into() {
    local app=$1 check=$2 shown posts
    sway_wait 10 is_focused "$app" || fail "$app never had the focus ($(focused_app))"
    shown=$(palette_logged) posts=$(posted)
    as_test_user wtype -s 200 -M logo -M shift m -m shift -m logo
    sway_wait 10 count_above palette_logged "$shown" || fail "the bound key did not open the palette"
    sleep 0.3
    [[ $(focused_app) == "$app" || -z $(focused_app) ]] ||
        fail "the palette took the focus from $app: $(focused_app)"
    (($(pelto_windows) == 0)) || fail "the palette is a window sway manages"
    as_test_user grim - >"$ARTIFACTS/palette-over-$app.png" || true
    # The palette keeps the last query: replace it.
    as_test_user wtype -s 200 -M ctrl a -m ctrl email
    sleep 0.3
    as_test_user grim - >"$ARTIFACTS/query-over-$app.png" || true
    as_test_user wtype -s 200 -k Return
    sway_wait 10 count_above posted "$posts" || fail "nothing was typed into $app: $(tail -n 3 "$SWAY_DIR/pelto.log")"
    sway_wait 10 "$check" || fail "the value did not arrive in $app"
    test "$(focused_app)" = "$app" || fail "$app lost the focus: $(focused_app)"
}

# -- foot, a terminal (Ctrl+Shift+V), reading raw so the paste arrives without a newline
as_test_user timeout 5 wl-copy "held before"
sway_spawn foot foot -a foot sh -c "stty -icanon; exec cat > '$work/foot.txt'"
foot_has_email() { grep -q '@' "$work/foot.txt"; }
type_into foot foot_has_email
clipboard_is() { test "$(as_test_user timeout 3 wl-paste -n)" = "$1"; }
sway_wait 5 clipboard_is "held before" ||
    fail "the clipboard was not given back: $(as_test_user timeout 3 wl-paste -n)"
echo "foot: $(cat "$work/foot.txt"); clipboard back: held before"
kill "$SWAY_PID_foot"

# -- a Qt text field (Ctrl+V), with a PNG on the clipboard before
convert -size 8x8 xc:'#336699' "png:$work/before.png"
chmod 644 "$work/before.png"
as_test_user sh -c "timeout 5 wl-copy -t image/png < '$work/before.png'"
sway_spawn field env QT_QPA_PLATFORM=wayland "$TEXT_TARGET" field
field_has_email() { grep -q '@' "$SWAY_DIR/field.log"; }
type_into pelto-e2e-text-target field_has_email
# The earlier content comes back a moment after the paste.
png_back() {
    as_test_user sh -c "timeout 3 wl-paste -t image/png" >"$work/after.png" 2>/dev/null &&
        cmp -s "$work/before.png" "$work/after.png"
}
sway_wait 5 png_back || fail "the PNG on the clipboard was not given back"
echo "field: $(tail -n 1 "$SWAY_DIR/field.log"); PNG back byte for byte"
kill "$SWAY_PID_field"

# -- a Qt field under XWayland, each time after a Wayland client (wl-copy) took the clipboard
[[ -n $SWAY_X_DISPLAY ]] || fail "sway started no XWayland"
sway_spawn xfield env QT_QPA_PLATFORM=xcb "$TEXT_TARGET" xfield
xfield_lines() { wc -l <"$SWAY_DIR/xfield.log"; }
for try in 1 2 3 4 5 6 7 8 9 10; do
    as_test_user timeout 5 wl-copy "wayland owned $try"
    sway_wait 5 clipboard_is "wayland owned $try" || fail "wl-copy did not take the clipboard"
    lines=$(xfield_lines)
    xfield_has_value() { (($(xfield_lines) > lines)) && grep -q '@' "$SWAY_DIR/xfield.log"; }
    type_into pelto-e2e-text-target xfield_has_value
    sway_wait 5 clipboard_is "wayland owned $try" ||
        fail "try $try: the clipboard was not given back: $(as_test_user timeout 3 wl-paste -n)"
done
! grep -q "did not fetch the value" "$SWAY_DIR/pelto.log" || fail "a paste was not taken"
echo "xfield: $(tail -n 1 "$SWAY_DIR/xfield.log"); 10 of 10, clipboard back each time"
kill "$SWAY_PID_xfield"

# -- a window whose class the user listed as a terminal gets Ctrl+Shift+V (a Qt field, which
# does not paste on it: the untaken paste is reported, and the value stays on the clipboard)
cp "$TEXT_TARGET" "$SWAY_DIR/stage/qt-terminal-field"
sway_spawn terminal env QT_QPA_PLATFORM=wayland "$SWAY_DIR/stage/qt-terminal-field" terminal
sway_wait 10 is_focused qt-terminal-field || fail "qt-terminal-field never had the focus"
posts=$(posted)
as_test_user wtype -s 200 -M logo -M shift m -m shift -m logo
sleep 0.5
as_test_user wtype -s 200 -M ctrl a -m ctrl email
sleep 0.3
as_test_user wtype -s 200 -k Return
sway_wait 10 count_above posted "$posts" || fail "no chord for the listed window"
grep -q 'Posted Ctrl+Shift+V to the window of "qt-terminal-field"' "$SWAY_DIR/pelto.log" ||
    fail "the listed window got $(grep Posted "$SWAY_DIR/pelto.log" | tail -n 1)"
echo "qt-terminal-field: Ctrl+Shift+V"
echo "palette on sway ok"
