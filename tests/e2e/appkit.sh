#!/usr/bin/env bash
# The product kit in the running app, with a tray host and a fresh configuration: the welcome
# window on the first start (closing it completes it), not on the second start nor when started
# at login; the kit's items in the tray menu; "Copy Diagnostic Info" puts the diagnostics on the
# clipboard; About opened twice is one window; Support and `pelto open settings`. Screenshots of
# the welcome, the menu, About, Support and Settings are kept as artifacts. The windows are used
# as a keyboard user and a screen reader use them: "Launch at login" toggled by Space and by the
# AT-SPI toggle writes and removes the autostart entry, buttons are pressed by their AT-SPI
# action, Escape and Ctrl+W close every kit window, and every control of each window has a name.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
ATSPI=(/usr/bin/python3 "$(dirname "$0")/atspi.py")
AUDIT=(/usr/bin/python3 "$(dirname "$0")/a11y_audit.py")
e2e_start_x
e2e_start_atspi
e2e_spawn trayer trayer --edge top --align right --widthtype pixel --width 200 \
    --heighttype pixel --height 28 --SetDockType true
e2e_wait 30 "trayer's panel" xdotool search --class trayer
DESKTOP_APP="$(dirname "$PELTO")/pelto-desktop"

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
has_window() { [[ -n $(window_named "$1") ]]; }
count_windows() { xdotool search --name "^$1\$" 2>/dev/null | wc -l; }
shoot() {
    sleep 0.5 # let it paint
    import -window "$(window_named "$1")" "$ARTIFACTS/$2.png"
    e2e_log "screenshot: $ARTIFACTS/$2.png"
}

# -- first start: the tray variant of the welcome
rm -rf "$XDG_CONFIG_HOME/Pelto" # a fresh configuration, without the key lib.sh writes
e2e_start_app app
APP=$TMP/app.log
e2e_wait 30 "the welcome window" has_window "Pelto lives in your system tray."
e2e_log_has "$APP" "First-run welcome shown" || e2e_fail "no welcome logged"
shoot "Pelto lives in your system tray." welcome
"${AUDIT[@]}" audit "Pelto lives in your system tray." || e2e_fail "the welcome has unnamed controls"

# "Launch at login": the state shown is the state stored, by the AT-SPI toggle and by Space.
ENTRY=$XDG_CONFIG_HOME/autostart/pelto.desktop
entry_written() { grep -q '^Exec=' "$ENTRY" 2>/dev/null; }
entry_gone() { [[ ! -e $ENTRY ]]; }
"${ATSPI[@]}" toggle pelto "Launch at login" || e2e_fail "no \"Launch at login\" switch"
e2e_wait 10 "the autostart entry" entry_written || e2e_fail "toggled on, no autostart entry"
"${ATSPI[@]}" toggle pelto "Launch at login"
e2e_wait 10 "the autostart entry to go" entry_gone || e2e_fail "toggled off, the entry stayed"
welcome=$(window_named "Pelto lives in your system tray.")
timeout 10 xdotool windowactivate --sync "$welcome" 2>/dev/null || true
"${ATSPI[@]}" focus pelto "Launch at login"
xdotool key --clearmodifiers space
e2e_wait 10 "the autostart entry" entry_written || e2e_fail "Space on the switch wrote no entry"
xdotool key --clearmodifiers space
e2e_wait 10 "the autostart entry to go" entry_gone || e2e_fail "Space again left the entry"
e2e_log "launch at login: toggled by action and by Space, the entry followed"

# Escape closes the window, and closing completes the welcome.
xdotool key --clearmodifiers Escape
e2e_wait_log 30 "$APP" "First-run welcome completed"
grep -q "qrvworks.pelto.firstRunCompleted=true" "$XDG_CONFIG_HOME/Pelto/Pelto.ini" ||
    e2e_fail "the completion key was not stored"

# -- the tray menu with the kit's items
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
popups() { e2e_viewable_windows pelto | awk -F'[x+]' '$1 > 40 && $2 > 40'; }
menu_open() { (($(popups | wc -l) >= 1)); }

# menu_item KEYS DESCRIPTION CHECK...: opens the tray menu, types KEYS (Down moves to the next
# item, separators skipped; Right opens a submenu) and Return, until CHECK succeeds. Keys typed
# before the menu has grabbed the keyboard are lost, so a menu that did not react is tried again.
menu_item() {
    local keys=$1 what=$2 attempt
    shift 2
    for attempt in 1 2 3; do
        xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
        e2e_wait 30 "the tray menu" menu_open
        sleep 0.3
        # shellcheck disable=SC2086
        xdotool key $keys
        if [[ ! -e $ARTIFACTS/tray-menu-kit.png ]]; then
            sleep 0.3
            import -window root "$ARTIFACTS/tray-menu-kit.png"
        fi
        xdotool key Return
        if e2e_wait 10 "$what" "$@"; then
            return 0
        fi
        xdotool key Escape Escape Escape
        sleep 0.5
    done
    e2e_fail "the tray menu never did: $what"
}
down() { printf 'Down %.0s' $(seq "$1"); }

# Copy Diagnostic Info (the 8th item): xclip reads the diagnostics.
diagnostics_copied() { xclip -selection clipboard -o 2>/dev/null | head -n1 | grep -qx "App: Pelto"; }
menu_item "$(down 9)" "the diagnostics on the clipboard" diagnostics_copied
xclip -selection clipboard -o >"$ARTIFACTS/diagnostics.txt"
for line in "Product Slug: pelto" "Bundle ID: works.qrv.Pelto" "Version: 0.1.0" "OS: " \
    "Architecture: " "Qt: " "Session: X11" "Tray: available" "Direct typing: "; do
    grep -q "^$line" "$ARTIFACTS/diagnostics.txt" || e2e_fail "no \"$line\" in the diagnostics"
done
grep -wqF -e "$(whoami)" -e "$HOME" -e "$(hostname)" "$ARTIFACTS/diagnostics.txt" &&
    e2e_fail "the diagnostics name the user, the home folder or the host"
e2e_log "diagnostics: $(wc -l <"$ARTIFACTS/diagnostics.txt") lines on the clipboard"

# About (4th item), twice: one window.
menu_item "$(down 4)" "the About window" has_window "About Pelto"
shoot "About Pelto" about
menu_item "$(down 4)" "the About window again" has_window "About Pelto"
sleep 0.5
(($(count_windows "About Pelto") == 1)) || e2e_fail "About opened a second window"
"${AUDIT[@]}" audit "About Pelto" || e2e_fail "About has unnamed controls"
# close_with KEYS TITLE: the window has the focus; KEYS close it.
close_with() {
    timeout 10 xdotool windowactivate --sync "$(window_named "$2")" 2>/dev/null || true
    xdotool key --clearmodifiers "$1"
    e2e_wait 10 "$1 to close $2" bash -c "[[ -z \$(xdotool search --onlyvisible --name '^$2\$') ]]" ||
        e2e_fail "$1 did not close $2"
}
close_with Escape "About Pelto"

# The tray menu through AT-SPI: each item is announced by name as the focus moves onto it, and
# "About Pelto" answers the press action.
/usr/bin/python3 "$(dirname "$0")/tray_atspi.py" $((x + width / 2)) $((y + height / 2)) "About Pelto" ||
    e2e_fail "the tray menu is not usable by a screen reader"
e2e_wait 10 "the About window by the press action" has_window "About Pelto" ||
    e2e_fail "pressing \"About Pelto\" in the tray menu opened nothing"
# The press closes the menu, as a click does.
menu_gone() { [[ -z $(e2e_viewable_windows pelto | awk -F'[x+]' '$1 > 40 && $1 < 400 && $2 > 40') ]]; }
e2e_wait 10 "the tray menu to close" menu_gone || e2e_fail "the menu stayed open after the press"
close_with ctrl+w "About Pelto"

# Support (6th item).
menu_item "$(down 7)" "the Support window" has_window "Support"
shoot "Support" support

# Pelto Help > Contact Support with no mail application on this desktop: the address is copied,
# and the log says so.
address_copied() { [[ $(xclip -selection clipboard -o 2>/dev/null) == "support@qrv.works" ]]; }
menu_item "$(down 8) Right" "the address on the clipboard" address_copied
e2e_log_has "$APP" "No mail application opened the support e-mail; the address was copied" ||
    e2e_fail "the failed mail link was not reported"

# The Support window's "Copy Diagnostic Info" row, pressed as a screen reader does.
"${ATSPI[@]}" press pelto "Copy Diagnostic Info" || e2e_fail "no \"Copy Diagnostic Info\" row"
e2e_wait 10 "the Support row to copy the diagnostics" diagnostics_copied
"${AUDIT[@]}" audit Support || e2e_fail "Support has unnamed controls"
close_with ctrl+w Support

# Settings through the command line, as a desktop's action would; then its Diagnostics tab.
"$PELTO" open settings 2>"$TMP/client.log" || e2e_fail "pelto open settings failed"
e2e_wait 30 "the Settings window" has_window "Pelto Settings"
shoot "Pelto Settings" settings
"${AUDIT[@]}" audit "Pelto Settings" || e2e_fail "Settings has unnamed controls"
"${ATSPI[@]}" press pelto Diagnostics || e2e_fail "no Diagnostics tab"
sleep 0.5
shoot "Pelto Settings" settings-diagnostics
"${AUDIT[@]}" audit "Pelto Settings" || e2e_fail "Settings › Diagnostics has unnamed controls"
close_with Escape "Pelto Settings"
e2e_stop "$PID_app"

# -- second start: no welcome
e2e_start_app second
sleep 2
has_window "Pelto lives in your system tray." && e2e_fail "the welcome showed again"
e2e_log_has "$TMP/second.log" "First-run welcome shown" && e2e_fail "the welcome was shown again"
e2e_stop "$PID_second"

# -- a fresh configuration started at login: quiet, no window at all
rm -rf "$XDG_CONFIG_HOME/Pelto"
e2e_spawn autostart "$DESKTOP_APP" --autostart
e2e_wait_log 60 "$TMP/autostart.log" "Registry loaded with"
sleep 2
e2e_log_has "$TMP/autostart.log" "First-run welcome shown" && e2e_fail "a login start showed the welcome"
[[ -z $(e2e_viewable_windows pelto | awk -F'[x+]' '$1 > 100 && $2 > 100') ]] ||
    e2e_fail "a login start opened a window"
e2e_stop "$PID_autostart"
e2e_log "PASS"
