#!/usr/bin/env bash
# Pelto as an X11 client of sway's XWayland (QT_QPA_PLATFORM=xcb), where its palette takes the
# focus like any window: "email" + Return types into an X11 text field after the focus went
# back to it, and over a Wayland field (out of XWayland's reach) the value is copied with the
# reason said. Never is a value pasted into the palette itself.
# Usage: xwayland-pelto-sway.sh --pelto PELTO --text-target PROGRAM --artifacts DIR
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
[[ -n $SWAY_X_DISPLAY ]] || fail "sway started no XWayland"
mkdir -p "$SWAY_DIR/home/.config/Pelto"
printf '[General]\nqrvworks.pelto.firstRunCompleted=true\n' >"$SWAY_DIR/home/.config/Pelto/Pelto.ini"
((EUID != 0)) || chown -R "$SWAY_TEST_USER:" "$SWAY_DIR/home"
log=$SWAY_DIR/pelto.log
count() { grep -c "$1" "$log" || true; }
count_above() { (($(count "$1") > $2)); }
focused_class() {
    as_test_user swaymsg -t get_tree -r | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("focused"):
        return node.get("app_id") or (node.get("window_properties") or {}).get("title") or ""
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = walk(child)
        if found is not None:
            return found
    return None
print(walk(json.load(sys.stdin)) or "")'
}
is_focused() { test "$(focused_class)" = "$1"; }

sway_spawn pelto env QT_QPA_PLATFORM=xcb PELTO_LOG_STDERR=1 \
    PELTO_RESOURCE_DIR="${PELTO_RESOURCE_DIR:-}" "$PELTO"
sway_wait 20 grep -q "Registry loaded" "$log" || fail "Pelto did not start"
status=0
as_test_user env QT_QPA_PLATFORM=xcb "$PELTO" doctor >"$ARTIFACTS/doctor-xwayland.txt" 2>&1 ||
    status=$?
cat "$ARTIFACTS/doctor-xwayland.txt"
((status == 1)) || fail "doctor under XWayland exited with $status"
for expected in "^Session: XWayland" "^typing: XTEST" "  - Wayland windows: Pelto runs under XWayland" \
    "^palette: ordinary window"; do
    grep -q "$expected" "$ARTIFACTS/doctor-xwayland.txt" || fail "doctor: no \"$expected\""
done


# palette_return: opens the palette by command, types "email" and presses Return.
palette_return() {
    local shown
    shown=$(count "Quick Inject Palette shown")
    as_test_user "$PELTO" palette
    sway_wait 10 count_above "Quick Inject Palette shown" "$shown" || fail "the palette did not open"
    sway_wait 5 is_focused Pelto || fail "the palette has no focus: $(focused_class)"
    # XTest, not a virtual keyboard: XWayland takes the keymap of the keyboard used last, and
    # wtype's holds only the keys it types.
    as_test_user xdotool key --delay 50 ctrl+a type --delay 50 email
    sleep 0.3
    as_test_user xdotool key Return
}

# -- an X11 field: the value arrives there, after the focus went back
sway_spawn xfield env QT_QPA_PLATFORM=xcb "$TEXT_TARGET" xfield
sway_wait 10 is_focused xfield || fail "the X field never had the focus ($(focused_class))"
palette_return
sway_wait 10 grep -q '@' "$SWAY_DIR/xfield.log" ||
    fail "nothing arrived in the X field: $(tail -n 4 "$log")"
grep -q 'Posted Ctrl+V to the window of "pelto-e2e-text-target"' "$log" || fail "no chord to the field"
echo "xfield: $(tail -n 1 "$SWAY_DIR/xfield.log")"
kill "$SWAY_PID_xfield"

# -- a Wayland field: out of reach; the value is copied and the palette says why
sway_spawn wfield env QT_QPA_PLATFORM=wayland "$TEXT_TARGET" wfield
sway_wait 10 is_focused pelto-e2e-text-target || fail "the Wayland field never had the focus"
posted=$(count "Posted Ctrl")
palette_return
sway_wait 5 grep -q "Status: Copied. Pelto runs under XWayland" "$log" ||
    fail "no reason given: $(tail -n 4 "$log")"
(($(count "Posted Ctrl") == posted)) || fail "a chord was posted for a Wayland window"
clipboard_has_value() { as_test_user timeout 3 wl-paste -n | grep -q '@'; }
sway_wait 5 clipboard_has_value || fail "the value is not on the clipboard"
grep "Status: Copied. Pelto runs" "$log" | tail -n 1
! grep -q 'Posted Ctrl+V to the window of "Pelto"' "$log" || fail "pasted into the palette itself"
echo "xwayland ok"
