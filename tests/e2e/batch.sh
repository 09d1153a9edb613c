#!/usr/bin/env bash
# The batch workspace in the real app, driven through the accessibility bus: with the SQL example
# on the clipboard (xclip's), `pelto open batch 25` opens the workspace (screenshot kept), Copy
# puts 25 INSERT statements on the clipboard, and sqlite3 runs them against the example's
# CREATE TABLE. Then Inject types the output into a zenity entry that had the focus before, and
# Export writes it through the real save dialog.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
HERE=$(cd "$(dirname "$0")" && pwd)
press() { /usr/bin/python3 "$HERE/batch_atspi.py" press "$@"; }
AUDIT=(/usr/bin/python3 "$HERE/a11y_audit.py")

e2e_start_x
# A private session bus with the accessibility bus on it, so the app's controls can be pressed.
e2e_spawn dbus dbus-daemon --session --nofork --nopidfile --print-address=1
e2e_wait 30 "the session bus address" grep -q unix: "$TMP/dbus.log"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$TMP/dbus.log")
unset NO_AT_BRIDGE
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
e2e_spawn atspi /usr/libexec/at-spi-bus-launcher --launch-immediately
sleep 0.5

cat >"$TMP/schema.sql" <<'SQL'
CREATE TABLE users (
  id UUID PRIMARY KEY,
  full_name TEXT,
  email VARCHAR(255),
  company VARCHAR(255),
  active BOOLEAN,
  created_at TIMESTAMP
);
SQL
printf '%s' "$(cat "$TMP/schema.sql")" >"$TMP/source.sql"
e2e_clipboard_owner xclip_source UTF8_STRING "$TMP/source.sql"
# The first-run page was completed before: the request goes straight to the workspace.
mkdir -p "$XDG_CONFIG_HOME/Pelto"
printf 'hasCompletedOnboarding=true\n' >>"$XDG_CONFIG_HOME/Pelto/Pelto.ini"
e2e_start_app app
APP=$TMP/app.log

# -- `pelto open batch 25` opens the workspace with the clipboard's SQL parsed
"$PELTO" open batch 25
e2e_wait_log 30 "$APP" "Batch workspace shown with 25 rows"
e2e_wait 30 "the batch window" xdotool search --onlyvisible --name "^Pelto\$"
# The save dialog's windows are still going away: a search that meets one of them mid-way
# fails with BadWindow, so it is asked again.
WINDOW=
for _ in 1 2 3 4 5; do
    WINDOW=$(xdotool search --onlyvisible --name "^Pelto\$" 2>/dev/null | head -n1) || true
    [[ -n $WINDOW ]] && break
    sleep 0.2
done
sleep 0.5 # the first frames after the map
geometry=$(xwininfo -id "$WINDOW" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {printf "%sx%s+%s+%s\n", w, h, x, y}')
import -window root "$TMP/screen.png"
convert "$TMP/screen.png" -crop "$geometry" +repage "$ARTIFACTS/batch-sql.png"
e2e_log "batch window at $geometry; screenshot: $ARTIFACTS/batch-sql.png"

# -- SQL output, then Copy, pressed by name: an INSERT statement of 25 records that sqlite3 runs
# against the CREATE TABLE
press SQL || e2e_fail "no SQL format button on the accessibility bus"
e2e_wait 10 "the SQL output" bash -c "/usr/bin/python3 '$HERE/batch_atspi.py' text 'Export SQL'"
press Copy || e2e_fail "no Copy button on the accessibility bus"
copied_25() { [[ $(xclip -selection clipboard -o 2>/dev/null | grep -c "^('") == 25 ]]; }
e2e_wait 10 "25 records on the clipboard" copied_25 ||
    e2e_fail "the clipboard holds: $(xclip -selection clipboard -o 2>&1 | head -c 300)"
xclip -selection clipboard -o >"$TMP/inserts.sql"
rows=$(cat "$TMP/schema.sql" "$TMP/inserts.sql" <(echo; echo 'SELECT count(*) FROM users;') |
    sqlite3 -bail ':memory:') || e2e_fail "sqlite3 refused the statements"
[[ $rows == 25 ]] || e2e_fail "sqlite3 counted $rows rows"
e2e_log "Copy: sqlite3 inserted $rows rows"

# -- Inject: the output is typed into the zenity entry that had the focus before the workspace
open_entry inject
"$PELTO" open batch 3
e2e_wait_log 30 "$APP" "Batch workspace shown with 3 rows"
press Inject || e2e_fail "no Inject button"
e2e_wait 10 "the entry to have the focus back" entry_has_focus || e2e_fail "the entry never got the focus back"
sleep 0.5 # the paste and the clipboard's restore
close_entry
typed=$(cat "$TMP/inject.out")
[[ $typed == INSERT\ INTO\ users* ]] || e2e_fail "the entry got '$typed'"
e2e_log "Inject typed into the entry: ${typed:0:60}…"

# -- Export through the real save dialog: the name is pre-filled; Return saves in the home folder
# The save dialog's windows are still going away: a search that meets one of them mid-way
# fails with BadWindow, so it is asked again.
WINDOW=
for _ in 1 2 3 4 5; do
    WINDOW=$(xdotool search --onlyvisible --name "^Pelto\$" 2>/dev/null | head -n1) || true
    [[ -n $WINDOW ]] && break
    sleep 0.2
done
timeout 10 xdotool windowactivate --sync "$WINDOW" 2>/dev/null || true
press "Export SQL" || e2e_fail "no Export button"
e2e_wait 30 "the save dialog" xdotool search --onlyvisible --name "^Export\$"
DIALOG=$(xdotool search --onlyvisible --name "^Export\$" | head -n1)
timeout 10 xdotool windowactivate --sync "$DIALOG" 2>/dev/null || true
sleep 0.5
import -window root "$TMP/dialog.png"
convert "$TMP/dialog.png" -crop "$geometry" +repage "$ARTIFACTS/export-dialog.png"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$HOME/pelto-export"
xdotool key --clearmodifiers Return
e2e_wait 10 "the exported file" test -s "$HOME/pelto-export.sql" || e2e_fail "nothing was exported"
[[ $(grep -c "^('" "$HOME/pelto-export.sql") == 3 ]] || e2e_fail "the export holds $(wc -l <"$HOME/pelto-export.sql") lines"
e2e_log "Export wrote $HOME/pelto-export.sql"

# -- by keyboard alone: paste into the source, Ctrl+Tab to Parse, another provider for the first
# field, CSV, and Export through the save dialog
ATSPI=(/usr/bin/python3 "$HERE/atspi.py")
tab_to() { "${ATSPI[@]}" tab-to pelto "$1" || e2e_fail "Tab never reached \"$1\""; }
# The save dialog's windows are still going away: a search that meets one of them mid-way
# fails with BadWindow, so it is asked again.
WINDOW=
for _ in 1 2 3 4 5; do
    WINDOW=$(xdotool search --onlyvisible --name "^Pelto\$" 2>/dev/null | head -n1) || true
    [[ -n $WINDOW ]] && break
    sleep 0.2
done
timeout 10 xdotool windowactivate --sync "$WINDOW" 2>/dev/null || true
printf '%s' "CREATE TABLE tools (name TEXT, owner_email VARCHAR(120), size INTEGER);" >"$TMP/tools.sql"
e2e_clipboard_owner xclip_tools UTF8_STRING "$TMP/tools.sql"
tab_to Source
xdotool key --clearmodifiers ctrl+a ctrl+v
xdotool key --clearmodifiers Tab # typed into the source, as text
xdotool key --clearmodifiers ctrl+Tab
"${ATSPI[@]}" focused pelto Parse 5 >/dev/null || e2e_fail "Ctrl+Tab did not leave the source for Parse"
xdotool key --clearmodifiers Return
e2e_wait 10 "the tools table's fields" "${ATSPI[@]}" find pelto "Parsed successfully · 3 fields" 1
tab_to Provider
before=$("${ATSPI[@]}" shown pelto)
# Space opens the list (screenshot kept), Escape closes it again.
xdotool key --clearmodifiers space
e2e_wait 10 "the provider list" "${ATSPI[@]}" find pelto "$before" 1
sleep 0.3 # its first frame
import -window root "$TMP/popup.png"
convert "$TMP/popup.png" -crop "$geometry" +repage "$ARTIFACTS/provider-popup.png"
e2e_log "screenshot: $ARTIFACTS/provider-popup.png"
xdotool key --clearmodifiers Escape
xdotool key --clearmodifiers Down
e2e_wait 10 "another provider" bash -c "[[ \$(${ATSPI[*]@Q} shown pelto) != ${before@Q} ]]" ||
    e2e_fail "Down on the Provider drop-down kept '$before'"
after=$("${ATSPI[@]}" shown pelto)
"${AUDIT[@]}" audit Pelto || e2e_fail "the batch workspace has unnamed controls"
tab_to CSV
xdotool key --clearmodifiers Return
tab_to "Export CSV"
xdotool key --clearmodifiers Return
e2e_wait 30 "the save dialog" xdotool search --onlyvisible --name "^Export\$"
DIALOG=$(xdotool search --onlyvisible --name "^Export\$" | head -n1)
timeout 10 xdotool windowactivate --sync "$DIALOG" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$HOME/tools"
xdotool key --clearmodifiers Return
e2e_wait 10 "the exported CSV" test -s "$HOME/tools.csv" || e2e_fail "nothing was exported by keyboard"
[[ $(head -n1 "$HOME/tools.csv") == name,owner_email,size ]] ||
    e2e_fail "the CSV starts with '$(head -n1 "$HOME/tools.csv")'"
e2e_log "by keyboard: provider '$before' -> '$after', CSV exported ($(wc -l <"$HOME/tools.csv") lines)"

e2e_stop "$PID_app"
e2e_log "PASS"
