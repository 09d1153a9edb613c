#!/usr/bin/env bash
# Global shortcuts pressed through XTEST: Super+Shift+M reaches the palette callback and
# Super+Shift+B the batch request, also after a switch to the French layout (setxkbmap fr), where
# M sits on another key. Then with Super+Shift+M already grabbed by another client, the app
# starts anyway, tells the user (a notice), keeps Super+Shift+B and its other requests working
# while the other client gets its own chord, and takes Super+Shift+M once that client is gone.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_x

# press_until LOG TEXT KEYS: presses the chord until TEXT shows in LOG. A press can only be lost
# while the X server is still processing the grab; the count of attempts is logged.
press_until() {
    local log=$1 text=$2 keys=$3 attempt
    for attempt in 1 2 3; do
        xdotool key --clearmodifiers "$keys"
        if e2e_wait 10 "\"$text\" after $keys" grep -qF -- "$text" "$log"; then
            return 0
        fi
    done
    e2e_fail "$keys never arrived"
}

# -- (e) both shortcuts reach their callbacks
e2e_start_app app
APP=$TMP/app.log
grep -q "Failed to register hotkey" "$APP" && e2e_fail "registration failed on a free display"
press_until "$APP" "Quick Inject Palette shown" super+shift+m
press_until "$APP" "Posted PeltoOpenBatch with 10 rows" super+shift+b
# Without Super the chord is somebody else's key.
before=$(grep -c "Posted PeltoOpenBatch" "$APP")
xdotool key --clearmodifiers shift+b
sleep 0.5
[[ $(grep -c "Posted PeltoOpenBatch" "$APP") == "$before" ]] || e2e_fail "Shift+B alone fired"
# -- a layout switch moves M to another key; the shortcut follows it
# (Super+Shift+B closed the palette: the press below goes to the global grab, not to the palette.)
e2e_palette_closed || e2e_fail "the palette is still open"
setxkbmap fr
e2e_wait_log 10 "$APP" "Keyboard layout changed: shortcut id 1 moved from key code"
shown=$(e2e_count "$APP" "Quick Inject Palette shown")
xdotool key --clearmodifiers super+shift+m
e2e_wait 10 "the palette after the switch" bash -c \
    "(( \$(grep -c 'Quick Inject Palette shown' '$APP') > $shown ))" ||
    e2e_fail "Super+Shift+M did nothing under the French layout"
setxkbmap us
e2e_wait 10 "the shortcut to move back" bash -c \
    "(( \$(grep -c 'shortcut id 1 moved from key code' '$APP') >= 2 ))"
grep -q "could not be grabbed again" "$APP" && e2e_fail "a shortcut was lost in the layout switch"
e2e_stop "$PID_app"
e2e_log "shortcuts arrive, also after a layout switch: $(grep -m1 'shortcut id 1 moved' "$APP")"

# -- (e) another client holds Super+Shift+M
"$GRAB" Meta+Shift+M >"$TMP/grabber.out" 2>"$TMP/grabber.log" &
E2E_PIDS+=($!)
GRABBER=$!
e2e_wait_log 30 "$TMP/grabber.out" "grabbed Meta+Shift+M 0"
e2e_start_app held
HELD=$TMP/held.log
e2e_log_has "$HELD" "Failed to register hotkey id 1 (status: 10)" ||
    e2e_fail "the failed registration was not logged"
press_until "$HELD" "Posted PeltoOpenBatch with 10 rows" super+shift+b
press_until "$TMP/grabber.out" "pressed 1" super+shift+m
grep -q "Quick Inject Palette shown" "$HELD" && e2e_fail "the held chord reached Pelto"
"$PELTO" open batch 3 || e2e_fail "pelto open batch 3 failed"
e2e_wait_log 30 "$HELD" "Posted PeltoOpenBatch with 3 rows"
kill -0 "$PID_held" || e2e_fail "the app did not survive"
e2e_log_has "$HELD" "Notice: Super+Shift+M is used by another application; Pelto takes it as soon as it is free." ||
    e2e_fail "the user was not told that the shortcut is taken"
# -- once the other client lets go, Pelto takes the chord
e2e_stop "$GRABBER"
e2e_wait_log 30 "$HELD" "Registered hotkey id 1 now that it is free"
press_until "$HELD" "Quick Inject Palette shown" super+shift+m
e2e_log "PASS"
