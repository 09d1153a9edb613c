#!/usr/bin/env bash
# sway: the shortcut binder adds `bindsym … exec <program> palette` to the running sway through
# swaymsg, quoting a path with a space; the chord pressed on sway's keyboard then runs the
# program with its argument. The binder also says how to keep the binding in sway's
# configuration.
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/sway-headless.sh"
wl_init "$@"
sway_start

# The program sway runs: records its arguments.
mkdir -p "$TMP/bin/my apps"
program="$TMP/bin/my apps/pelto"
printf '#!/bin/sh\necho "ran $*" >>"%s"\n' "$TMP/ran.log" >"$program"
chmod 755 "$program"
touch "$TMP/ran.log"
chown "$WL_USER:" "$TMP/ran.log"

wl_user "$BINDER" sway Meta+Shift+M "$program" palette >"$TMP/binder.log" 2>&1 ||
    e2e_fail "the binder failed: $(cat "$TMP/binder.log")"
e2e_log_has "$TMP/binder.log" "bound" || e2e_fail "not bound: $(cat "$TMP/binder.log")"
e2e_log_has "$TMP/binder.log" "bindsym Shift+Mod4+m exec \"'$program'\" palette" ||
    e2e_fail "no configuration line: $(cat "$TMP/binder.log")"
wl_user swaymsg -t get_binding_modes >/dev/null || e2e_fail "sway stopped answering"

for attempt in 1 2 3; do
    wl_user wtype -M logo -M shift m -m shift -m logo
    e2e_wait 5 "sway to run the bound command" grep -qF "ran palette" "$TMP/ran.log" && break
done
e2e_log_has "$TMP/ran.log" "ran palette" || e2e_fail "the chord did not run the command"

e2e_log "a chord sway cannot name is refused with a reason"
wl_user "$BINDER" sway "Meta+Media Play" "$program" palette >"$TMP/refused.log" 2>&1 &&
    e2e_fail "bound a chord sway cannot name"
e2e_log_has "$TMP/refused.log" "error: sway has no name for the key of Super+Media Play" ||
    e2e_fail "unexpected: $(cat "$TMP/refused.log")"
e2e_log "PASS"
