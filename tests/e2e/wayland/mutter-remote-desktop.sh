#!/usr/bin/env bash
# mutter: Pelto types through GNOME's RemoteDesktop portal. Nothing is posted before the user
# allowed it; the consent dialog (answered here through the accessibility bus, as a user would)
# refused gives the reason, allowed gives a trusted session whose Ctrl+V pastes the clipboard into
# a Qt text field.
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/mutter.sh"
wl_init "$@"
wl_enable_accessibility
mutter_start
# What GNOME offers: no overlay, no data control, typing only once the user consents.
wl_user "$PELTO" doctor >"$ARTIFACTS/doctor-mutter.txt" 2>&1 && e2e_fail "doctor: typing before consent?"
for expected in "^palette: ordinary window" "^clipboard: Qt clipboard" "RemoteDesktop portal: asks" \
    "^typing: copy only" "GNOME custom shortcut"; do
    grep -q "$expected" "$ARTIFACTS/doctor-mutter.txt" ||
        e2e_fail "doctor: no \"$expected\": $(cat "$ARTIFACTS/doctor-mutter.txt")"
done
DIALOG="$(dirname "$(readlink -f "$0")")/portal_dialog.py"
wl_stage "$WL_USER" "$TMP/stage" DIALOG

# start_typist NAME: the program under test, reading "paste" lines from a pipe of its own.
start_typist() {
    mkfifo "$TMP/$1.in"
    chmod 666 "$TMP/$1.in"
    wl_spawn "$1" bash -c 'exec "$1" <"$2"' _ "$PORTAL_TYPIST" "$TMP/$1.in"
    exec {fd}<>"$TMP/$1.in"
    printf -v "FD_$1" '%s' "$fd"
}

e2e_log "GNOME's portal lists global shortcuts but has none: the session fails, with the reason"
wl_spawn shortcuts "$PORTAL_SHORTCUTS" Meta+Shift+M
e2e_wait_log 60 "$TMP/shortcuts.log" "failed:" ||
    e2e_fail "no answer about shortcuts: $(cat "$TMP/shortcuts.log")"
e2e_log_has "$TMP/shortcuts.log" "failed: This desktop gives applications no global shortcuts" ||
    e2e_fail "unexpected: $(cat "$TMP/shortcuts.log")"
e2e_log "$(grep failed: "$TMP/shortcuts.log")"

e2e_log "a refused dialog: no trust, and the reason"
start_typist refused
e2e_wait_log 30 "$TMP/refused.log" "starting" || e2e_fail "the typist did not ask"
wl_user /usr/bin/python3 "$DIALOG" cancel >>"$TMP/dialog.log" 2>&1 || e2e_fail "no dialog to refuse"
e2e_wait_log 30 "$TMP/refused.log" "failed:" || e2e_fail "the refusal did not come back"
e2e_log_has "$TMP/refused.log" \
    "failed: Typing into other applications was not allowed on the desktop's prompt." ||
    e2e_fail "unexpected: $(cat "$TMP/refused.log")"
e2e_log_has "$TMP/refused.log" "before trusted=0 posted=0" || e2e_fail "posted before trust"

e2e_log "an allowed dialog: trusted, and Ctrl+V pastes the clipboard into a Qt field"
start_typist typist
e2e_wait_log 30 "$TMP/typist.log" "starting" || e2e_fail "the typist did not ask"
wl_user /usr/bin/python3 "$DIALOG" share >>"$TMP/dialog.log" 2>&1 || e2e_fail "no dialog to allow"
e2e_wait_log 30 "$TMP/typist.log" "started trusted=1" ||
    e2e_fail "the session did not start: $(cat "$TMP/typist.log")"
# The session's keyboard is the seat's only one, and wl-copy sets the clipboard only once a
# window of its own has the keyboard: mutter makes the keyboard for the session's first key, so a
# chord (into no window yet) goes before each try. wl-copy runs to the end of its setting (then
# leaves a child that serves the clipboard until mutter goes): checking the clipboard while it
# waits would open wl-paste's own windows, which take the focus it waits for.
value="pelto-$RANDOM-value"
clipboard_holds_value() {
    [[ $(wl_user timeout 3 wl-paste -n 2>/dev/null) == "$value" ]]
}
chords_posted() { # at least $1 chords posted
    (($(grep -c '^posted 1$' "$TMP/typist.log") >= $1))
}
for attempt in 1 2 3 4; do
    echo paste >&"$FD_typist"
    e2e_wait 10 "chord $attempt" chords_posted "$attempt" ||
        e2e_fail "no key before the copy: $(cat "$TMP/typist.log")"
    wl_user timeout 5 wl-copy "$value" >>"$TMP/clipboard.log" 2>&1 && clipboard_holds_value && break
    e2e_log "the clipboard was not set (try $attempt)"
done
clipboard_holds_value || e2e_fail "the clipboard never held the value: $(cat "$TMP/clipboard.log")"
wl_spawn target "$TEXT_TARGET" Target
sleep 2 # the field takes the focus when it maps
# The session's keyboard is new to the seat, and a key that comes while mutter sets it up can be
# lost: a paste is tried up to five times, until the value is in. (Keys posted without waiting
# for each answer used to overtake each other in the portal: Control released before it was
# pressed, then a "v" that repeated.)
for attempt in 1 2 3 4 5; do
    echo paste >&"$FD_typist"
    e2e_wait 8 "the value in the field" grep -qF -- "$value" "$TMP/target.log" && break
done
e2e_log_has "$TMP/target.log" "$value" || e2e_fail "nothing pasted: $(cat "$TMP/target.log")"
e2e_log "pasted after $attempt chord(s): $(head -c 300 "$TMP/target.log")"
e2e_log "PASS"
