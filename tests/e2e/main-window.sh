#!/usr/bin/env bash
# The main window in the real app, with a fresh configuration, driven through AT-SPI by the
# accessible names of its controls: `pelto open quick` shows the first-run page (screenshot kept);
# "Open Quick Inject" completes it, and after a restart it does not come back; Ctrl+W closes the
# window and Super+Shift+B opens a new one on the Batch workflow; `pelto open quick` with the
# window closed opens a new one; in Quick Inject, by keyboard alone, Down in the search field, Tab
# into the list and the values and Ctrl+C copy value 5 of the next provider, each row announced as
# focused on the way; "uuid", Return and "Copy Selected" put a UUID on
# the clipboard (screenshot kept); "Inject Selected" types the value into the zenity field that
# was active before the user switched back to Pelto's window.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
ATSPI=(/usr/bin/python3 "$(dirname "$0")/atspi.py")
AUDIT=(/usr/bin/python3 "$(dirname "$0")/a11y_audit.py")
UUID_PATTERN='^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$'

e2e_start_x
# A session bus with the accessibility bus, which the app joins.
e2e_spawn dbus dbus-daemon --session --nofork --print-address=1
e2e_wait 30 "the session bus" test -s "$TMP/dbus.log"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$TMP/dbus.log")
e2e_spawn atspi /usr/libexec/at-spi-bus-launcher --launch-immediately
e2e_wait 30 "the accessibility bus" bash -c 'xprop -root AT_SPI_BUS | grep -q unix'
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset NO_AT_BRIDGE

# main_window_geometry: "WIDTHxHEIGHT+X+Y" of the mapped main window, or nothing.
main_window_geometry() { e2e_viewable_windows pelto | grep -v '^560x390+' | head -n1; }
main_window_open() { [[ -n $(main_window_geometry) ]]; }
main_window_closed() { [[ -z $(main_window_geometry) ]]; }
screenshot() {
    sleep 0.5 # the frames after the map
    import -window root "$TMP/screen.png"
    convert "$TMP/screen.png" -crop "$(main_window_geometry)" +repage "$ARTIFACTS/$1"
    e2e_log "screenshot: $ARTIFACTS/$1"
}
press() { "${ATSPI[@]}" press pelto "$1" || e2e_fail "could not press \"$1\""; }

# -- fresh configuration: the first-run page
e2e_start_app app
APP=$TMP/app.log
"$PELTO" open quick
e2e_wait 30 "the main window" main_window_open || e2e_fail "pelto open quick showed no window"
e2e_wait_log 10 "$APP" "Main window shows the first-run page"
screenshot main-window-onboarding.png
"${AUDIT[@]}" audit Pelto || e2e_fail "the first-run page has unnamed controls"
press "Open Quick Inject"
e2e_wait_log 10 "$APP" "Main window shows the Quick Inject workspace"
grep -q 'hasCompletedOnboarding=true' "$XDG_CONFIG_HOME/Pelto/Pelto.ini" ||
    e2e_fail "the completed first run was not stored"
e2e_stop "$PID_app"
e2e_log "the first-run page showed and was completed"

# -- after a restart: no first-run page; Ctrl+W closes; Super+Shift+B opens on Batch
e2e_start_app app2
APP=$TMP/app2.log
"$PELTO" open quick
e2e_wait 30 "the main window" main_window_open || e2e_fail "no window after the restart"
e2e_wait_log 10 "$APP" "Main window shows the Quick Inject workspace"
e2e_log_has "$APP" "first-run page" && e2e_fail "the first-run page came back after a restart"
window=$(xdotool search --onlyvisible --class pelto | head -n1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+w
e2e_wait 10 "the window to close" main_window_closed || e2e_fail "Ctrl+W left the window open"
e2e_wait_log 10 "$APP" "Main window closed"
kill -0 "$PID_app2" || e2e_fail "closing the window ended the app"
shown_before=$(e2e_count "$APP" "Main window shows the Batch workspace")
xdotool key --clearmodifiers super+shift+b
e2e_wait 30 "the main window" main_window_open || e2e_fail "Super+Shift+B showed no window"
e2e_wait 10 "the Batch workspace" bash -c \
    "(( \$(grep -cF 'Main window shows the Batch workspace' '$APP') > $shown_before ))" ||
    e2e_fail "Super+Shift+B did not show the Batch workflow"
e2e_log "after a restart: no first-run page; Super+Shift+B opened the Batch workflow"

# -- `pelto open quick` with the window closed opens a new one
xdotool key --clearmodifiers ctrl+w
e2e_wait 10 "the window to close" main_window_closed || e2e_fail "Ctrl+W left the window open"
created_before=$(e2e_count "$APP" "Main window created")
"$PELTO" open quick
e2e_wait 30 "the main window" main_window_open || e2e_fail "pelto open quick showed no window"
(( $(e2e_count "$APP" "Main window created") > created_before )) || e2e_fail "no new window"
e2e_wait_log 10 "$APP" "Main window shows the Quick Inject workspace"

"${ATSPI[@]}" find pelto "Copy selected generated value" >/dev/null ||
    e2e_fail "the quick inject workspace is not on screen"
"${AUDIT[@]}" audit Pelto || e2e_fail "the quick inject workspace has unnamed controls"
# The guide, pressed by its name, read as a screen reader reads it; Escape closes it.
press Guide
"${ATSPI[@]}" find pelto "Quick Start" >/dev/null || e2e_fail "the guide's sections are not readable"
"${AUDIT[@]}" audit Pelto || e2e_fail "the guide has unnamed controls"
xdotool key --clearmodifiers Escape
e2e_wait 10 "Escape to close the guide" bash -c "! ${ATSPI[*]@Q} find pelto 'Quick Start' 0.2" ||
    e2e_fail "Escape left the guide open"

# -- Quick Inject by keyboard: the next provider, its fifth value, copied
focused() { "${ATSPI[@]}" focused pelto "$1" 10 >/dev/null || e2e_fail "$2"; }
focused "Search..." "the search field does not have the focus"
first=$("${ATSPI[@]}" items pelto "Generated Values" | sed -n 1p)
xdotool key --clearmodifiers Down
e2e_wait 10 "Down to select the next provider" bash -c \
    "[[ \$(${ATSPI[*]@Q} items pelto 'Generated Values' | sed -n 1p) != '$first' ]]"
xdotool key --clearmodifiers Tab
focused Providers "Tab from the search field did not reach the provider list"
xdotool key --clearmodifiers Down Tab Tab Tab Tab
focused "Generated Values" "Tab did not reach the values"
xdotool key --clearmodifiers Down Down Down Down
fifth=$("${ATSPI[@]}" items pelto "Generated Values" | sed -n 5p)
focused "$fifth" "the fifth value is not announced as focused"
xdotool key --clearmodifiers ctrl+c
e2e_wait 10 "the fifth value on the clipboard" bash -c \
    "[[ \$(xclip -selection clipboard -o 2>/dev/null) == ${fifth@Q} ]]" ||
    e2e_fail "Ctrl+C copied '$(xclip -selection clipboard -o 2>&1)', not '$fifth'"
e2e_log "by keyboard: copied value 5 of the provider after the next, $fifth"
xdotool key --clearmodifiers shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
focused "Search..." "Shift+Tab did not come back to the search field"

# -- Quick Inject: "uuid", Return, Copy Selected
xdotool type --delay 30 uuid
xdotool key --clearmodifiers Return
sleep 0.3
press "Copy selected generated value"
e2e_wait 10 "a UUID on the clipboard" bash -c \
    "xclip -selection clipboard -o | grep -Eq '$UUID_PATTERN'" ||
    e2e_fail "the clipboard holds '$(xclip -selection clipboard -o 2>&1)'"
copied=$(xclip -selection clipboard -o)
e2e_log "copied $copied"
screenshot main-window-quick-inject.png

# -- Inject Selected: into the zenity field that was active before Pelto's window
typed=""
for attempt in 1 2 3; do
    open_entry "inject-$attempt"
    # The user switches back to Pelto's window through the window manager: Pelto learns of the
    # text field only from the activations it followed.
    window=$(xdotool search --onlyvisible --class pelto | head -n1)
    timeout 10 xdotool windowactivate --sync "$window" 2>/dev/null || true
    e2e_wait 30 "the main window to be active" bash -c \
        "[[ \$(xdotool getactivewindow 2>/dev/null) == $window ]]" ||
        e2e_fail "the main window did not become active"
    press "Inject selected generated value"
    e2e_wait 10 "the text field to have the focus back" entry_has_focus ||
        e2e_fail "the focus did not return to the text field: $(grep 'Status\|inject' "$APP" | tail -n3)"
    sleep 0.5 # the paste, then the restore
    close_entry
    typed=$(cat "$TMP/inject-$attempt.out")
    [[ $typed =~ $UUID_PATTERN ]] && break
    e2e_log "the field got '$typed', retrying"
    typed=""
done
[[ -n $typed ]] || e2e_fail "no UUID arrived in the text field"
e2e_log "injected into the text field: $typed"

e2e_stop "$PID_app2"
e2e_log "PASS"
