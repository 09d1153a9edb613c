#!/usr/bin/env bash
# Faults that must end in a log line with the app still running: no display at all, and no tray
# host. And a request that finds no app running starts one.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# -- no display: Pelto runs on, reachable through the pelto command
unset DISPLAY
e2e_spawn nodisplay "$PELTO"
e2e_wait_log 60 "$TMP/nodisplay.log" "No display available"
e2e_wait_log 60 "$TMP/nodisplay.log" "Pelto launched"
"$PELTO" open batch 5 || e2e_fail "pelto open batch 5 failed without a display"
e2e_wait_log 30 "$TMP/nodisplay.log" "Posted PeltoOpenBatch with 5 rows"
kill -0 "$PID_nodisplay" || e2e_fail "the app did not survive"
e2e_stop "$PID_nodisplay"
e2e_log "no display: logged, still reachable"

# -- no tray host: logged, the app keeps serving requests
e2e_start_x
e2e_start_app notray
e2e_log_has "$TMP/notray.log" "No system tray found" || e2e_fail "the missing tray was not logged"
"$PELTO" open quick || e2e_fail "pelto open quick failed"
e2e_wait_log 30 "$TMP/notray.log" "Posted PeltoOpenQuick"
kill -0 "$PID_notray" || e2e_fail "the app did not survive"
e2e_stop "$PID_notray"
e2e_log "no tray host: logged, still running"

# -- a request with no app running starts one, which then handles it
"$PELTO" palette 2>"$TMP/started.log" || e2e_fail "pelto palette could not start Pelto"
e2e_adopt_spawned_app
e2e_wait_log 60 "$TMP/started.log" "Request from the pelto command: palette"
e2e_wait_log 60 "$TMP/started.log" "Quick Inject Palette shown"
e2e_log "PASS"
