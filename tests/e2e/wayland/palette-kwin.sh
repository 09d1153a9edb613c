#!/usr/bin/env bash
# The palette on KWin, as a user meets it: the desktop's shortcuts portal binds Super+Shift+M for
# Pelto, a press of it on KWin's keyboard opens the palette over a Qt text field, "email" +
# Return types the value through KWin's fake input (offered to Pelto by its desktop entry), the
# field keeps the focus, and the clipboard an X program (xclip) owned before is given back.
# `pelto doctor` for the session is kept as an artifact.
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/session-kwin.sh"
wl_init "$@"

desktop_app=$(dirname "$(readlink -f "$PELTO")")/pelto-desktop
kwin_allow_fake_input "$KWIN_KEYS"
kwin_allow_fake_input "$desktop_app"
kwin_start
mkdir -p "$TMP/home/.config/Pelto"
# A Qt field under another name is listed as a terminal.
printf '[General]\nqrvworks.pelto.firstRunCompleted=true\nterminalWindowClasses=konsole,qt-terminal-field\n' \
    >"$TMP/home/.config/Pelto/Pelto.ini"
chown -R "$WL_USER:" "$TMP/home/.config"

status=0
wl_user "$PELTO" doctor >"$ARTIFACTS/doctor-kwin.txt" 2>&1 || status=$?
cat "$ARTIFACTS/doctor-kwin.txt"
for expected in "^shortcut: GlobalShortcuts portal" "^palette: layer shell overlay" \
    "^clipboard: wlr data control" "^typing: KWin fake input" "^restore: wlr data control"; do
    grep -q "$expected" "$ARTIFACTS/doctor-kwin.txt" || e2e_fail "doctor: no \"$expected\""
done
((status == 0)) || e2e_fail "doctor exited with $status"

# keys CODE…: one chord on KWin's keyboard (Linux key codes), pressed in order, released back.
keys() { wl_user "$KWIN_KEYS" "$@" >>"$TMP/keys.log" 2>&1 || e2e_fail "no fake input from KWin"; }
shown() { e2e_count "$TMP/pelto.log" "Quick Inject Palette shown"; }

# An X program owns the clipboard. KWin hands an X selection to Wayland only while an X window is
# active, and then offers TARGETS too, whose read never completes.
wl_spawn xwindow xmessage -geometry 300x100+0+0 "an X window"
sleep 2
printf 'held by an X program' >"$TMP/held.txt"
chmod 644 "$TMP/held.txt"
wl_spawn xclip xclip -quiet -selection clipboard -i "$TMP/held.txt"
clipboard_is() { [[ $(wl_user timeout 3 wl-paste -n 2>/dev/null) == "$1" ]]; }
e2e_wait 10 "the X clipboard on Wayland" clipboard_is "held by an X program" ||
    e2e_fail "KWin did not pass xclip's clipboard on: $(wl_user timeout 3 wl-paste -l 2>&1)"
e2e_log "offered: $(wl_user timeout 3 wl-paste -l | tr '\n' ' ')"

wl_spawn field env QT_QPA_PLATFORM=wayland "$TEXT_TARGET" field
sleep 2
wl_spawn_app pelto works.qrv.Pelto env PELTO_LOG_STDERR=1 \
    PELTO_RESOURCE_DIR="${PELTO_RESOURCE_DIR:-}" "$PELTO"
e2e_wait_log 30 "$TMP/pelto.log" "Registry loaded" || e2e_fail "Pelto did not start"
sleep 2

# Super+Shift+M until the palette opens: the first press may come before KWin took the chord.
for attempt in 1 2 3 4 5; do
    keys 125 42 50
    e2e_wait 5 "the palette" bash -c "(( \$(grep -c 'Quick Inject Palette shown' '$TMP/pelto.log') > 0 ))" &&
        break
done
(($(shown) > 0)) || e2e_fail "the shortcut never opened the palette: $(tail -n 5 "$TMP/pelto.log")"
e2e_log_has "$TMP/pelto.log" "The palette is an overlay" || e2e_fail "the palette is not an overlay"
sleep 0.5
for code in 18 50 30 23 38; do keys "$code"; done # e m a i l
sleep 0.5
keys 28 # Return
e2e_wait 10 "the value in the field" grep -q '@' "$TMP/field.log" ||
    e2e_fail "nothing arrived in the field: $(tail -n 5 "$TMP/pelto.log")"
e2e_log "field: $(tail -n 1 "$TMP/field.log")"
e2e_log_has "$TMP/pelto.log" "Posted Ctrl+V" || e2e_fail "no paste chord was posted"
e2e_wait 5 "the X program's clipboard back" clipboard_is "held by an X program" ||
    e2e_fail "the clipboard was not given back: \"$(wl_user timeout 3 wl-paste -n 2>&1)\"; $(grep pasteboard "$TMP/pelto.log" | tail -n 2)"
e2e_log "clipboard back: held by an X program"

# A window the user listed as a terminal gets Ctrl+Shift+V: KWin names it to Pelto's script.
cp "$TEXT_TARGET" "$TMP/bin/qt-terminal-field"
chmod 755 "$TMP/bin/qt-terminal-field"
wl_spawn terminal env QT_QPA_PLATFORM=wayland "$TMP/bin/qt-terminal-field" terminal
sleep 2
opened=$(shown)
keys 125 42 50
e2e_wait 10 "the palette again" bash -c "(( \$(grep -c 'Quick Inject Palette shown' '$TMP/pelto.log') > $opened ))" ||
    e2e_fail "the shortcut did not open the palette over the listed window"
sleep 0.5
keys 29 30 # Ctrl+A: the palette keeps the last query
for code in 18 50 30 23 38; do keys "$code"; done
sleep 0.5
keys 28
e2e_wait 10 "the chord for the listed window" \
    grep -q 'Posted Ctrl+Shift+V to the window of "qt-terminal-field"' "$TMP/pelto.log" ||
    e2e_fail "the listed window got: $(grep Posted "$TMP/pelto.log" | tail -n 1)"
e2e_log "qt-terminal-field: Ctrl+Shift+V"
e2e_log "PASS"
