#!/usr/bin/env bash
# An X server without the XTEST extension: the app reports the Accessibility permission missing,
# and an injection fails with its message without touching the clipboard.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_x -extension XTEST
xdpyinfo | grep -q XTEST && e2e_fail "XTEST is still on"

e2e_start_app app
e2e_log_has "$TMP/app.log" "Accessibility permission missing on x11" ||
    e2e_fail "the app did not report itself untrusted"

printf 'untouched' >"$TMP/before.txt"
e2e_clipboard_owner xclip UTF8_STRING "$TMP/before.txt"
"$INJECT" "value" >"$TMP/inject.out" 2>"$TMP/inject.log" &
E2E_PIDS+=($!)
e2e_wait_log 60 "$TMP/inject.out" "result="
grep -qx "trusted=0" "$TMP/inject.out" || e2e_fail "the driver saw itself trusted"
grep -qx "result=Accessibility permission is required before Pelto can inject text." \
    "$TMP/inject.out" || e2e_fail "unexpected result: $(cat "$TMP/inject.out")"
kill -0 "$PID_xclip" || e2e_fail "xclip lost the clipboard"
[[ $(xclip -selection clipboard -o) == untouched ]] || e2e_fail "the clipboard changed"
e2e_log "PASS"
