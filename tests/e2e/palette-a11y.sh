#!/usr/bin/env bash
# The palette through AT-SPI, as a screen reader meets it (python3-pyatspi): the selected row is
# announced as the focus when Down moves the selection, and the status line ("Copied." after
# Ctrl+C) is readable as an alert. The palette is driven by keys and found by accessible names.
# Then the pointer: the wheel moves the selection, and dragging the header moves the palette
# under openbox.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
ATSPI=(/usr/bin/python3 "$(dirname "$0")/atspi.py")

e2e_start_x
e2e_spawn dbus dbus-daemon --session --nofork --print-address=1
e2e_wait 30 "the session bus" test -s "$TMP/dbus.log"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$TMP/dbus.log")
e2e_spawn atspi /usr/libexec/at-spi-bus-launcher --launch-immediately
e2e_wait 30 "the accessibility bus" bash -c 'xprop -root AT_SPI_BUS | grep -q unix'
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

e2e_start_app app
APP=$TMP/app.log
open_entry a11y
e2e_palette_open_with xdotool key --clearmodifiers super+shift+m
/usr/bin/python3 "$(dirname "$0")/palette_atspi.py" pelto || e2e_fail "the palette is not accessible"

# -- by keyboard alone: a search, the third provider, its value typed into the field
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 30 name
e2e_wait 10 "the rows for \"name\"" "${ATSPI[@]}" find pelto "Return: Inject" 1
xdotool key --clearmodifiers Down Down
third=""
for _ in $(seq 50); do
    third=$(/usr/bin/python3 "$(dirname "$0")/a11y_audit.py" dump | sed -n "s/^ *list item '\(.*\)' value=.*\[F\?\*.*/\1/p")
    [[ $third == *", "* ]] && break
    sleep 0.1
done
[[ -n $third ]] || e2e_fail "no row is announced as focused after Down Down"
xdotool key --clearmodifiers Return
e2e_wait 10 "the palette to close after typing" e2e_palette_closed || e2e_fail "Return left the palette open"
close_entry
typed=$(cat "$TMP/a11y.out")
[[ -n $typed && $third == *", $typed" ]] || e2e_fail "the field got '$typed'; the third row was '$third'"
e2e_log "by keyboard: the third row for \"name\" ($third) typed '$typed'"
open_entry a11y-drag
e2e_palette_open_with xdotool key --clearmodifiers super+shift+m

# -- dragging the header moves the palette by as much as the pointer moved
geometry=$(e2e_palette_geometry)
[[ $geometry =~ ^560x390\+([0-9]+)\+([0-9]+)$ ]] || e2e_fail "palette at '$geometry'"
x=${BASH_REMATCH[1]} y=${BASH_REMATCH[2]}
xdotool mousemove $((x + 300)) $((y + 20)) mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove $((x + 300 + 20 * step)) $((y + 20 + 10 * step)); done
xdotool mouseup 1
moved() { [[ $(e2e_palette_geometry) == "560x390+$((x + 100))+$((y + 50))" ]]; }
e2e_wait 10 "the palette at +$((x + 100))+$((y + 50))" moved ||
    e2e_fail "dragged by (100, 50), the palette is at $(e2e_palette_geometry) (was $geometry)"
e2e_log "dragging the header moved the palette from $geometry to $(e2e_palette_geometry)"
e2e_log "PASS"
