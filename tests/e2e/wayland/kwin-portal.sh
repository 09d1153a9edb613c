#!/usr/bin/env bash
# KWin: Pelto's shortcuts through the desktop's GlobalShortcuts portal. Chords registered before
# the portal session exists are bound when it starts, and a key press on KWin's keyboard (its
# fake input) reaches the handler with the registered id, once per press; with and without an app
# id.
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/session-kwin.sh"
wl_init "$@"

kwin_allow_fake_input "$KWIN_KEYS"
kwin_start

# press_until TEXT KEYS...: presses the keys (Linux key codes) until the probe reports TEXT once
# more; the first press can come before KWin has taken the new chord.
press_until() {
    local text=$1 attempt before
    shift
    before=$(e2e_count "$TMP/probe.log" "$text")
    for attempt in 1 2 3; do
        wl_user "$KWIN_KEYS" "$@" >>"$TMP/keys.log" 2>&1 || e2e_fail "no fake input from KWin"
        e2e_wait 5 "$text" bash -c "(( \$(grep -cF -- '$text' '$TMP/probe.log') > $before ))" &&
            return 0
    done
    e2e_fail "\"$text\" never came: $(cat "$TMP/probe.log")"
}

# Without an app id (a program started from a terminal) Plasma still binds the chord, under the
# session's own token.
wl_spawn anonymous "$PORTAL_SHORTCUTS" Ctrl+Alt+K
e2e_wait_log 60 "$TMP/anonymous.log" "active" ||
    e2e_fail "no session without an app id: $(cat "$TMP/anonymous.log")"
for attempt in 1 2 3; do
    wl_user "$KWIN_KEYS" 29 56 37 >>"$TMP/keys.log" 2>&1 # Ctrl+Alt+K
    e2e_wait 5 "activated 1" grep -qF "activated 1" "$TMP/anonymous.log" && break
done
e2e_log_has "$TMP/anonymous.log" "activated 1" || e2e_fail "no activation without an app id"
kill -TERM "$PID_anonymous"

# The app id the portal reads from the cgroup, as a desktop launcher would set it; the probe
# takes later changes from a pipe.
mkfifo "$TMP/probe.in"
chmod 666 "$TMP/probe.in"
wl_spawn_app probe works.qrv.Pelto bash -c 'exec "$@" <"$0"' "$TMP/probe.in" \
    "$PORTAL_SHORTCUTS" Meta+Shift+M Ctrl+Alt+B
exec {PROBE_IN}<>"$TMP/probe.in"
e2e_wait_log 60 "$TMP/probe.log" "active" ||
    e2e_fail "the portal session never became active: $(cat "$TMP/probe.log")"
for line in "registered Meta+Shift+M 0" "registered Ctrl+Alt+B 0" "active: Meta+Shift+M" \
    "The desktop bound Meta+Shift+M to PELT-1" "The desktop bound Ctrl+Alt+B to PELT-2"; do
    e2e_log_has "$TMP/probe.log" "$line" || e2e_fail "missing \"$line\": $(cat "$TMP/probe.log")"
done

# Linux key codes: Left Meta 125, Left Shift 42, Left Ctrl 29, Left Alt 56, M 50, B 48.
press_until "activated 1" 125 42 50
press_until "activated 2" 29 56 48
before=$(e2e_count "$TMP/probe.log" "activated")
wl_user "$KWIN_KEYS" 125 42 48 # Super+Shift+B: nobody's yet
wl_user "$KWIN_KEYS" 29 56 48
e2e_wait 5 "the second Ctrl+Alt+B" \
    bash -c "(( \$(grep -c activated '$TMP/probe.log') > $before ))" ||
    e2e_fail "the second press of Ctrl+Alt+B was lost"
sleep 0.5
[[ $(e2e_count "$TMP/probe.log" "activated") -eq $((before + 1)) ]] ||
    e2e_fail "a press was delivered twice, or a chord nobody registered: $(cat "$TMP/probe.log")"

e2e_log "a changed set makes a new session: an unregistered chord stops, a new one works"
echo "unregister 2" >&"$PROBE_IN"
echo "register Meta+Shift+B" >&"$PROBE_IN"
e2e_wait_log 30 "$TMP/probe.log" "registered Meta+Shift+B 0" || e2e_fail "no registration"
e2e_wait 30 "the new session" bash -c "(( \$(grep -c '^active' '$TMP/probe.log') >= 2 ))" ||
    e2e_fail "no new session: $(cat "$TMP/probe.log")"
press_until "activated 3" 125 42 48
press_until "activated 1" 125 42 50 # still there
before=$(e2e_count "$TMP/probe.log" "activated")
wl_user "$KWIN_KEYS" 29 56 48 # Ctrl+Alt+B, unregistered
sleep 1
[[ $(e2e_count "$TMP/probe.log" "activated") -eq $before ]] ||
    e2e_fail "an unregistered chord still arrived: $(cat "$TMP/probe.log")"
e2e_log "PASS"
