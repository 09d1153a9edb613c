#!/usr/bin/env bash
# The palette on an X server without XTEST (no direct typing): Return puts the selected value on
# the clipboard, where xclip reads it, and the palette stays open with the untrusted message, so
# it is read; Escape closes it.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_start_x -extension XTEST
xdpyinfo | grep -q XTEST && e2e_fail "XTEST is still on"
e2e_start_app app
APP=$TMP/app.log
e2e_palette_open_with "$PELTO" palette
palette_window() {
    local id
    for id in $(xdotool search --onlyvisible --class pelto 2>/dev/null); do
        xwininfo -id "$id" | grep -q 'Width: 560' && echo "$id"
    done | head -n1
}
PALETTE=$(palette_window)
[[ -n $PALETTE ]] || e2e_fail "no palette window"
# Without XTEST xdotool cannot fake input; key events sent to the palette's window stand in.
xdotool type --window "$PALETTE" --delay 30 email
xdotool key --window "$PALETTE" Return
e2e_wait_log 30 "$APP" "Status: Copied. To type directly, enable XTEST in the X server's configuration."
copied=$(xclip -selection clipboard -o)
[[ $copied =~ ^[^@[:space:]]+@[^@[:space:]]+\.[a-z]+$ ]] || e2e_fail "the clipboard holds '$copied'"
sleep 0.5
e2e_palette_open || e2e_fail "the palette closed before the hint could be read"
xdotool key --window "$PALETTE" Escape
e2e_wait 10 "the palette to close" e2e_palette_closed || e2e_fail "Escape left the palette open"
e2e_log "copied $copied; the palette stayed with the hint until Escape"
e2e_log "PASS"
