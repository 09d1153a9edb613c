#!/usr/bin/env bash
# mutter: what `pelto doctor` says as a GNOME user goes along. `--bind` adds the palette's and the
# batch workspace's keys to GNOME's custom shortcuts (which last: no instructions to add them by
# hand); a plain doctor afterwards reads them back from GNOME's settings; once the user allowed a
# running Pelto to type ("Inject Selected" opens GNOME's dialog: "Allow remote interaction", then
# "Share"), doctor asks that Pelto and exits 0. Each output is kept as an artifact.
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/mutter.sh"
wl_init "$@"
wl_enable_accessibility
mutter_start
mkdir -p "$TMP/home/.config/Pelto"
printf '[General]\nqrvworks.pelto.firstRunCompleted=true\nhasCompletedOnboarding=true\n' >"$TMP/home/.config/Pelto/Pelto.ini"
chown -R "$WL_USER:" "$TMP/home/.config"

status=0
wl_user "$PELTO" doctor --bind >"$ARTIFACTS/doctor-gnome-bind.txt" 2>&1 || status=$?
cat "$ARTIFACTS/doctor-gnome-bind.txt"
((status == 1)) || e2e_fail "doctor --bind before consent exited with $status"
for expected in "^Bound Super+Shift+M to" "^Bound Super+Shift+B to .* open batch" \
    "^  \* GNOME custom shortcut"; do
    grep -q "$expected" "$ARTIFACTS/doctor-gnome-bind.txt" || e2e_fail "doctor --bind: no \"$expected\""
done
! grep -q "Custom Shortcuts, add" "$ARTIFACTS/doctor-gnome-bind.txt" ||
    e2e_fail "doctor --bind asks to add by hand what it bound"

status=0
wl_user "$PELTO" doctor >"$ARTIFACTS/doctor-gnome-after-bind.txt" 2>&1 || status=$?
grep -q "^  \* GNOME custom shortcut: a custom shortcut in GNOME's keyboard settings runs" \
    "$ARTIFACTS/doctor-gnome-after-bind.txt" || e2e_fail "doctor after --bind: no binding"
! grep -qi "kbuildsycoca\|sway's\|swaymsg" "$ARTIFACTS/doctor-gnome-after-bind.txt" ||
    e2e_fail "doctor on GNOME gives another desktop's fix"
grep -q 'tick "Allow remote interaction", then choose "Share"' \
    "$ARTIFACTS/doctor-gnome-after-bind.txt" || e2e_fail "doctor does not say how to consent"

# The running Pelto, allowed to type.
ATSPI="$(dirname "$(readlink -f "$0")")/../atspi.py"
DIALOG="$(dirname "$(readlink -f "$0")")/portal_dialog.py"
wl_stage "$WL_USER" "$TMP/stage" ATSPI DIALOG
wl_spawn pelto env PELTO_LOG_STDERR=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    PELTO_RESOURCE_DIR="${PELTO_RESOURCE_DIR:-}" "$PELTO"
e2e_wait_log 30 "$TMP/pelto.log" "Registry loaded" || e2e_fail "Pelto did not start"
wl_user "$PELTO" open quick
wl_user /usr/bin/python3 "$ATSPI" press Pelto "Inject selected generated value" 30 >>"$TMP/atspi.log" 2>&1 ||
    e2e_fail "no Inject Selected: $(tail -n 3 "$TMP/atspi.log")"
wl_user /usr/bin/python3 "$DIALOG" share >>"$TMP/dialog.log" 2>&1 ||
    e2e_fail "no consent dialog: $(cat "$TMP/dialog.log")"
running_types() {
    wl_user "$PELTO" doctor >"$ARTIFACTS/doctor-gnome-consented.txt" 2>&1
}
e2e_wait 20 "doctor to find the running Pelto typing" running_types ||
    e2e_fail "doctor after consent: $(cat "$ARTIFACTS/doctor-gnome-consented.txt")"
cat "$ARTIFACTS/doctor-gnome-consented.txt"
grep -q "^  \* RemoteDesktop portal: allowed for this session" "$ARTIFACTS/doctor-gnome-consented.txt" ||
    e2e_fail "doctor after consent: not typing through the portal"
grep -q "(in the running Pelto)" "$ARTIFACTS/doctor-gnome-consented.txt" ||
    e2e_fail "doctor does not say the typing is the running Pelto's"
e2e_log "PASS"
