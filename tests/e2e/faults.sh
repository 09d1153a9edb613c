#!/usr/bin/env bash
# Faults at start-up: without a display Pelto exits at once with one line and status 2 and
# takes nothing from the real start; with no tray host it says where it is; a request that finds
# no app running starts one.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# -- no display (a start from SSH, an autostart that runs too early): one line, status 2, at
# once; and it takes nothing from the real start that follows
unset DISPLAY WAYLAND_DISPLAY
status=0
timeout 20 "$PELTO" >"$TMP/nodisplay.out" 2>"$TMP/nodisplay.err" || status=$?
((status == 2)) || e2e_fail "without a display pelto exited with $status, not 2"
[[ $(wc -l <"$TMP/nodisplay.err") -eq 1 ]] || e2e_fail "not one line: $(cat "$TMP/nodisplay.err")"
grep -q "no graphical session" "$TMP/nodisplay.err" || e2e_fail "says: $(cat "$TMP/nodisplay.err")"
status=0
timeout 20 "$PELTO" palette 2>"$TMP/nodisplay-palette.err" || status=$?
((status == 2)) || e2e_fail "pelto palette without a display exited with $status, not 2"
e2e_log "no display: $(cat "$TMP/nodisplay.err") (status 2)"
# Started in the background without a display while the real start comes: the real one runs.
e2e_spawn nodisplay "$PELTO"
e2e_start_x
e2e_start_app first
e2e_log_has "$TMP/first.log" "Request from the pelto command: show" &&
    e2e_fail "the real start only handed over to a display-less one"
e2e_stop "$PID_first"
e2e_log "no display: the real start that followed runs"

# -- no tray host: a window says Pelto runs and how to reach it; `pelto quit` ends it
e2e_start_app notray
e2e_log_has "$TMP/notray.log" "No system tray found" || e2e_fail "the missing tray was not logged"
e2e_wait 30 "the window saying where Pelto is" xdotool search --onlyvisible --name '^Pelto$'
"$PELTO" open quick || e2e_fail "pelto open quick failed"
e2e_wait_log 30 "$TMP/notray.log" "Posted PeltoOpenQuick"
kill -0 "$PID_notray" || e2e_fail "the app did not survive"
"$PELTO" quit || e2e_fail "pelto quit failed"
e2e_wait 30 "the app to quit" bash -c "! kill -0 $PID_notray"
e2e_wait_log 10 "$TMP/notray.log" "Pelto quit"
status=0
"$PELTO" quit 2>"$TMP/quit-again.err" || status=$?
((status == 1)) || e2e_fail "pelto quit with no app running exited with $status"
e2e_log "no tray host: a window said where Pelto is; pelto quit ended it"

# -- a request with no app running starts one, which then handles it
"$PELTO" palette 2>"$TMP/started.log" || e2e_fail "pelto palette could not start Pelto"
e2e_adopt_spawned_app
e2e_wait_log 60 "$TMP/started.log" "Request from the pelto command: palette"
e2e_wait_log 60 "$TMP/started.log" "Quick Inject Palette shown"
e2e_log "PASS"
