#!/usr/bin/env bash
# The tray app in a real tray host (trayer): the icon is embedded there, its menu lists the
# registry's providers (screenshot kept as an artifact), "Quick Generate" puts a value on the
# clipboard that xclip reads, `pelto open batch 25` from a second process reaches the running
# app, a second `pelto` only asks the first to show itself, and SIGTERM quits cleanly.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_x
e2e_spawn trayer trayer --edge top --align right --widthtype pixel --width 200 \
    --heighttype pixel --height 28 --SetDockType true
e2e_wait 30 "trayer's panel" xdotool search --class trayer
e2e_start_app app
APP=$TMP/app.log
providers=$(sed -n 's/.*\[coordinator\] Registry loaded with \([0-9]*\) providers.*/\1/p' "$APP" | head -n1)
((providers > 0)) || e2e_fail "no providers loaded"
e2e_log "registry: $providers providers"

# -- (d) the icon sits inside trayer's panel
icon_geometry() {
    local panel
    for panel in $(xdotool search --class trayer); do
        xwininfo -tree -id "$panel" | awk '/\("pelto" "Pelto"\)/ {print $(NF-1), $NF; exit}'
    done | head -n1
}
has_icon() { [[ -n $(icon_geometry) ]]; }
e2e_wait 30 "the tray icon inside trayer" has_icon
read -r size position <<<"$(icon_geometry)"
width=${size%%x*} height=${size#*x}; height=${height%%+*}
x=$(cut -d+ -f2 <<<"$position") y=$(cut -d+ -f3 <<<"$position")
e2e_log "tray icon ${width}x${height} at $x,$y"

# -- (d) its menu, with the Quick Generate submenu open. Keys typed before the menu has grabbed
# the keyboard are lost, so a menu that does not react is closed and opened again.
popups() { e2e_viewable_windows pelto | awk -F'[x+]' '$1 > 40 && $2 > 40'; }
menus_open() { (($(popups | wc -l) >= $1)); }
for attempt in 1 2 3; do
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
    e2e_wait 30 "the tray menu" menus_open 1
    sleep 0.3
    xdotool key Down Down Down Right
    if e2e_wait 10 "the Quick Generate submenu" menus_open 2; then
        break
    fi
    ((attempt < 3)) || e2e_fail "the Quick Generate submenu never opened"
    xdotool key Escape Escape
    sleep 0.5
done
sleep 0.3 # let the submenu paint before the screenshot
import -window root "$ARTIFACTS/tray-menu.png"
e2e_log "screenshot: $ARTIFACTS/tray-menu.png"
# Each provider row needs at least 15 px by 60 px; a list of all of them cannot be smaller.
area=$(popups | awk -F'[x+]' '{a = $1 * $2; if (a < min || min == 0) min = a} END {print min}')
biggest=$(popups | awk -F'[x+]' '{a = $1 * $2; if (a > max) max = a} END {print max}')
((biggest >= providers * 15 * 60)) || e2e_fail "the submenu ($biggest px²) is too small for $providers providers"
e2e_log "menus: $(popups | tr '\n' ' ')(smallest $area px²)"

# -- (c) Quick Generate on the first provider; xclip reads the value
xdotool key Return
e2e_wait_log 30 "$APP" "Quick generated "
name=$(sed -n 's/.*\[coordinator\] Quick generated \(.*\)$/\1/p' "$APP" | head -n1)
value=$(xclip -selection clipboard -o)
[[ -n $value ]] || e2e_fail "the clipboard is empty after Quick Generate"
xclip -selection clipboard -t TARGETS -o | grep -q passwordManagerHint &&
    e2e_fail "a Quick Generate copy is the user's own: no secret marker"
e2e_log "quick generated $name: ${#value} characters on the clipboard"

# -- (f) a second process reaches the running instance
"$PELTO" open batch 25 2>"$TMP/client.log" || e2e_fail "pelto open batch 25 failed"
e2e_wait_log 30 "$APP" "Posted PeltoOpenBatch with 25 rows"
"$PELTO" palette 2>>"$TMP/client.log" || e2e_fail "pelto palette failed"
e2e_wait_log 30 "$APP" "Request from the pelto command: palette"
"$PELTO" 2>>"$TMP/client.log" || e2e_fail "a second pelto failed"
e2e_wait_log 30 "$APP" "Request from the pelto command: show"
grep -c "Pelto launched" "$APP" | grep -qx 1 || e2e_fail "a second instance started"

# -- quitting through SIGTERM releases everything
e2e_stop "$PID_app"
e2e_log_has "$APP" "Pelto quit" || e2e_fail "no clean quit"
e2e_log "PASS"
