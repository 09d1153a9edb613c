#!/usr/bin/env bash
# The data manager in the real app, driven through AT-SPI by its labels: "Settings…" in the tray
# menu opens the settings window, whose "Providers and Data…" opens the main window's Settings
# sheet with the data manager (screenshot kept), a static-list provider "Coffee" and a
# composite "@{First Name}.{Last Name}" are built in its custom provider builder (screenshot
# kept), both land in custom_mocks.json, and the palette types a value of each into a text field.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
DRIVER="/usr/bin/python3 $(dirname "$0")/settings_driver.py"

e2e_start_x
# A session bus of our own with the accessibility bus on it; Qt exposes its windows there.
e2e_spawn dbus dbus-daemon --session --nofork --address="unix:path=$TMP/bus"
e2e_wait 30 "the session bus" test -S "$TMP/bus"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$TMP/bus" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
e2e_spawn atspi /usr/libexec/at-spi-bus-launcher --launch-immediately
e2e_wait 30 "the accessibility bus" bash -c \
    "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress"
e2e_spawn trayer trayer --edge top --align right --widthtype pixel --width 200 \
    --heighttype pixel --height 28 --SetDockType true
e2e_wait 30 "trayer's panel" xdotool search --class trayer
# The first-run page completed: the sheet opens over the workspaces.
printf 'hasCompletedOnboarding=true\n' >>"$XDG_CONFIG_HOME/Pelto/Pelto.ini"
e2e_start_app app
APP=$TMP/app.log
before=$(sed -n 's/.*Registry loaded with \([0-9]*\) providers.*/\1/p' "$APP" | head -n1)
e2e_log "registry: $before providers"

# -- "Settings…" in the tray menu (the sixth entry), then "Providers and Data…" in its window
icon_geometry() {
    local panel
    for panel in $(xdotool search --class trayer); do
        xwininfo -tree -id "$panel" | awk '/\("pelto" "Pelto"\)/ {print $(NF-1), $NF; exit}'
    done | head -n1
}
has_icon() { [[ -n $(icon_geometry) ]]; }
e2e_wait 30 "the tray icon inside trayer" has_icon
settings_window() { xdotool search --onlyvisible --name '^Pelto Settings$' 2>/dev/null | head -n1; }
main_window() { xdotool search --onlyvisible --name '^Pelto$' 2>/dev/null | head -n1; }
has_settings_window() { [[ -n $(settings_window) ]]; }
for attempt in 1 2 3; do
    read -r size position <<<"$(icon_geometry)"
    width=${size%%x*} height=${size#*x}; height=${height%%+*}
    x=$(cut -d+ -f2 <<<"$position") y=$(cut -d+ -f3 <<<"$position")
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
    sleep 0.5
    xdotool key Down Down Down Down Down Down Return
    if e2e_wait 10 "the settings window" has_settings_window; then
        break
    fi
    ((attempt < 3)) || e2e_fail "Settings… never opened the window"
    xdotool key Escape Escape
done
$DRIVER press "Pelto Settings" "Providers and Data…" || e2e_fail "no \"Providers and Data…\" button"
e2e_wait_log 10 "$APP" "Settings sheet shown"
WINDOW=$(main_window)
xdotool windowmove --sync "$WINDOW" 40 40 || true
xdotool windowsize --sync "$WINDOW" 1240 900 || true
sleep 0.5
shot() {
    import -window "$WINDOW" "$ARTIFACTS/$1"
    e2e_log "screenshot: $ARTIFACTS/$1"
}
$DRIVER text "$before providers loaded from local sources." >/dev/null ||
    e2e_fail "the footer does not count $before providers"
shot data-manager.png

# -- a static list and a composite, typed into the builder
# fail_with_shot NAME MESSAGE: keeps what the window showed, then fails.
fail_with_shot() {
    shot "$1" || true
    e2e_fail "$2"
}
$DRIVER static Coffee $'Latte, Mocha\nEspresso' ||
    fail_with_shot failed-static.png "the static list was not saved"
preview=$($DRIVER composite Handle) || fail_with_shot failed-composite.png "the composite was not built"
[[ $preview =~ ^Preview:\ @[^.]+\..+$ ]] || e2e_fail "unexpected $preview"
shot builder.png
$DRIVER save Handle || fail_with_shot failed-save.png "the composite was not saved"

FILE=$XDG_DATA_HOME/Pelto/custom_mocks.json
/usr/bin/python3 - "$FILE" <<'EOF' || e2e_fail "custom_mocks.json does not hold both providers"
import json, sys
data = json.load(open(sys.argv[1]))
assert data["version"] == 2, data
mocks = {m["displayName"]: m for m in data["mocks"]}
coffee, handle = mocks["Coffee"], mocks["Handle"]
assert coffee["generatorType"] == "staticList" and coffee["values"] == ["Latte", "Mocha", "Espresso"], coffee
assert coffee["searchTokens"] == ["coffee"] and "segments" not in coffee, coffee
kinds = [s["type"] for s in handle["segments"]]
assert handle["generatorType"] == "composite" and kinds == ["literal", "providerReference", "literal", "providerReference"], handle
assert handle["segments"][0]["value"] == "@" and handle["segments"][2]["value"] == ".", handle
EOF
e2e_log "custom_mocks.json holds Coffee and Handle"
e2e_wait_log 30 "$APP" "Registry loaded with $((before + 2)) providers"
$DRIVER text "2 Loaded" >/dev/null || e2e_fail "the Custom card does not count both"

# -- both come out of the palette: its first result for the name, typed into a text field
palette_value() {
    local attempt typed
    for attempt in 1 2 3; do
        open_entry "$2-$attempt"
        e2e_palette_open_with "$PELTO" palette
        xdotool key --clearmodifiers ctrl+a BackSpace
        xdotool type --delay 30 "$1"
        sleep 0.3
        xdotool key --clearmodifiers Return
        if ! e2e_wait 10 "the palette to close after the paste" e2e_palette_closed; then
            e2e_palette_close_with "$PELTO" palette # keys typed before it had the keyboard
            close_entry
            continue
        fi
        close_entry
        typed=$(cat "$TMP/$2-$attempt.out")
        if [[ -n $typed ]]; then
            echo "$typed"
            return 0
        fi
    done
    return 1
}
value=$(palette_value Coffee coffee) || e2e_fail "the palette typed nothing for Coffee"
[[ $value =~ ^(Latte|Mocha|Espresso)$ ]] || e2e_fail "the palette typed '$value' for Coffee"
e2e_log "palette typed $value for Coffee"
value=$(palette_value Handle handle) || e2e_fail "the palette typed nothing for Handle"
[[ $value =~ ^@[^.@]+\.[^.@]+$ ]] || e2e_fail "the palette typed '$value' for Handle"
e2e_log "palette typed $value for Handle"

# -- by keyboard alone: Escape closes the sheet, "Providers and Data…" in the settings window by
# Tab and Return, then a static list "Tea" built and saved with Tab, typing and Return
xdotool key --clearmodifiers Escape
e2e_wait_log 10 "$APP" "Settings sheet closed"
"$PELTO" open settings
e2e_wait 30 "the settings window" has_settings_window
timeout 10 xdotool windowactivate --sync "$(settings_window)" 2>/dev/null || true
ATSPI=(/usr/bin/python3 "$(dirname "$0")/atspi.py")
tab_to() { "${ATSPI[@]}" tab-to pelto "$1" || e2e_fail "Tab never reached \"$1\""; }
shown_before=$(e2e_count "$APP" "Settings sheet shown")
tab_to "Providers and Data…"
xdotool key --clearmodifiers Return
e2e_wait 10 "the Settings sheet" bash -c \
    "(( \$(grep -cF 'Settings sheet shown' '$APP') > $shown_before ))" || e2e_fail "Return opened no sheet"
tab_to "Provider name"
xdotool type --delay 25 Tea
tab_to Type
xdotool key --clearmodifiers Up # Composite, the last one built, back to Static List
tab_to "One value per line, or comma separated"
xdotool type --delay 25 Green
xdotool key --clearmodifiers Return
xdotool type --delay 25 Black
xdotool key --clearmodifiers shift+Tab
"${ATSPI[@]}" focused pelto "Save Provider" 5 >/dev/null || e2e_fail "Shift+Tab from the values is not on Save Provider"
xdotool key --clearmodifiers Return
$DRIVER text "Added Tea." >/dev/null || fail_with_shot failed-keyboard.png "Return on Save Provider saved nothing"
# Tab goes on from the values editor to the rest of the sheet and round to Close.
tab_to "Copy path"
tab_to Close
/usr/bin/python3 "$(dirname "$0")/a11y_audit.py" audit Pelto || e2e_fail "the data manager has unnamed controls"
/usr/bin/python3 - "$FILE" <<'EOF' || e2e_fail "custom_mocks.json does not hold Tea"
import json, sys
mocks = {m["displayName"]: m for m in json.load(open(sys.argv[1]))["mocks"]}
assert mocks["Tea"]["values"] == ["Green", "Black"], mocks["Tea"]
EOF
e2e_log "by keyboard: Tea saved; Tab reaches Copy path and Close"

e2e_stop "$PID_app"
e2e_log "PASS"
