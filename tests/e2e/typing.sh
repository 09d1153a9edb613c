#!/usr/bin/env bash
# The palette under fast hands, into a GTK text field (zenity), each case as a user met it:
#  - keys typed right after Return (no gap, and 5 to 120 ms later) reach the field after the value,
#    in order, and not the palette's query;
#  - a double Return types the value once and the user's clipboard text comes back;
#  - a large image on the clipboard (sent in pieces) comes back byte for byte;
#  - a clipboard owner stopped with SIGSTOP costs no wait: the value is typed at once, the status
#    says the earlier content could not be kept;
#  - a field whose window closed while the palette was open: the value is left on the clipboard,
#    and the status says so.
# Last, the time from Return to the value in a text field, with and without a frozen owner.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

UUID='[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}'

e2e_start_x
printf 'before-text' >"$TMP/before.txt"
e2e_clipboard_owner xclip_text UTF8_STRING "$TMP/before.txt"
e2e_start_app app
APP=$TMP/app.log

# palette_with_query TEXT: the palette is open over the focused field with TEXT as its query.
# Opened by the pelto command: a shortcut press lost while the grab is set up would type its key
# into the field.
palette_with_query() {
    e2e_palette_open_with "$PELTO" palette
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 20 "$1"
}
clipboard_is() { [[ $(xclip -selection clipboard -o 2>/dev/null) == "$1" ]]; }
expect_restored() {
    e2e_wait 10 "the user's clipboard text back" clipboard_is before-text ||
        e2e_fail "$1: the clipboard holds '$(xclip -selection clipboard -o 2>&1)'"
}

# settle_replay N: keys typed while the value went in are passed on after it, later under load;
# waits briefly for the app to log more than N such replays (none come where no key was held).
replays() { grep -c "Passed on .* key events typed after Return" "$APP" || true; }
more_replays_than() { (($(replays) > $1)); }
settle_replay() { e2e_wait 3 "held keys passed on" more_replays_than "$1" || true; }

# -- keys typed after Return: no gap, then 5, 30 and 120 ms later
for gap in 0 0.005 0.03 0.12; do
    open_entry "after-$gap"
    palette_with_query uuid
    replays_before=$(replays)
    if [[ $gap == 0 ]]; then
        xdotool key --delay 0 Return x y z
    else
        xdotool key Return sleep "$gap" key --delay 0 x y z
    fi
    e2e_wait 10 "the palette to close" e2e_palette_closed ||
        e2e_fail "gap $gap: the palette stayed open: $(grep 'Status:' "$APP" | tail -n1)"
    expect_restored "gap $gap"
    settle_replay "$replays_before"
    sleep 0.2 # the replayed keys reach the field
    close_entry
    typed=$(cat "$TMP/after-$gap.out")
    [[ $typed =~ ^${UUID}xyz$ ]] || e2e_fail "gap $gap: the field got '$typed'"
    e2e_log "Return, ${gap}s, x y z: the field got $typed"
done

# -- a double Return, 20 and 100 ms apart: one value; the second Return reaches the dialog
for gap in 0.02 0.1; do
    open_entry "double-$gap"
    palette_with_query uuid
    xdotool key Return sleep "$gap" key Return
    e2e_wait 10 "the dialog to take the second Return" bash -c "! kill -0 $ENTRY_PID" ||
        e2e_fail "gap $gap: the second Return did not reach the dialog"
    typed=$(cat "$TMP/double-$gap.out")
    [[ $typed =~ ^${UUID}$ ]] || e2e_fail "double Return $gap: the field got '$typed'"
    expect_restored "double Return $gap"
    e2e_palette_closed || e2e_fail "double Return $gap: the palette is still open"
    e2e_log "double Return ${gap}s apart: typed once ($typed), clipboard restored"
done
[[ $(e2e_count "$APP" "Return while a value is being typed: ignored") -eq 0 ]] ||
    e2e_log "(a second Return reached the palette itself and was ignored)"

# -- a large image (8 MiB: xclip sends it in pieces) comes back byte for byte
head -c 8388608 /dev/urandom >"$TMP/large.png"
e2e_clipboard_owner xclip_large image/png "$TMP/large.png"
open_entry large
palette_with_query uuid
xdotool key Return
e2e_wait 10 "the palette to close" e2e_palette_closed || e2e_fail "large image: the palette stayed open"
image_back() { xclip -selection clipboard -t image/png -o 2>/dev/null | cmp -s - "$TMP/large.png"; }
e2e_wait 20 "the image back on the clipboard" image_back || e2e_fail "the large image was not restored"
close_entry
[[ $(cat "$TMP/large.out") =~ ^${UUID}$ ]] || e2e_fail "large image: the field got '$(cat "$TMP/large.out")'"
e2e_log "a large image on the clipboard came back byte for byte"
e2e_clipboard_owner xclip_text3 UTF8_STRING "$TMP/before.txt"

# -- a clipboard owner that does not answer
printf 'frozen-text' >"$TMP/frozen.txt"
e2e_clipboard_owner xclip_frozen UTF8_STRING "$TMP/frozen.txt"
kill -STOP "$PID_xclip_frozen"
open_entry frozen
palette_with_query uuid
started=$(date +%s%3N)
replays_before=$(replays)
xdotool key Return sleep 0.05 key --delay 0 x y z
e2e_wait 10 "the palette to close" e2e_palette_closed || e2e_fail "frozen owner: the palette stayed open"
closed=$(date +%s%3N)
((closed - started < 2000)) || e2e_fail "frozen owner: Pelto took $((closed - started)) ms"
e2e_wait_log 10 "$APP" "did not hand over its content in time"
e2e_wait_log 10 "$APP" "Status: Typed. The earlier clipboard content could not be kept"
grep -q frozen-text "$APP" && e2e_fail "the log holds the clipboard content"
settle_replay "$replays_before"
sleep 0.2
close_entry
typed=$(cat "$TMP/frozen.out")
[[ $typed =~ ^${UUID}xyz$ ]] || e2e_fail "frozen owner: the field got '$typed'"
e2e_log "frozen owner: typed $typed, palette closed $((closed - started)) ms after Return"
kill -CONT "$PID_xclip_frozen"
e2e_stop "$PID_xclip_frozen"
e2e_clipboard_owner xclip_text2 UTF8_STRING "$TMP/before.txt"

# -- the field's window closes while the palette is open
open_entry gone
palette_with_query uuid
kill "$ENTRY_PID"
e2e_wait 10 "the dialog to go" bash -c "! xdotool search --name '^pelto-e2e-gone\$'"
xdotool key Return
e2e_wait_log 10 "$APP" "Status: Copied. The window you were typing in is gone"
e2e_wait 10 "the palette to close" e2e_palette_closed || e2e_fail "window gone: the palette stayed open"
copied=$(xclip -selection clipboard -o)
[[ $copied =~ ^${UUID}$ ]] || e2e_fail "window gone: the clipboard holds '$copied'"
e2e_log "window gone: the value is on the clipboard ($copied)"

# -- figures: Return to the value in a text field, with and without a frozen owner
# measure NAME [frozen]: five runs; the milliseconds of each go to $TMP/NAME.ms, one a line. With
# "frozen", each run starts with a new clipboard owner that is then stopped (after a run the
# value stays on the clipboard, served by Pelto itself).
measure() {
    local name=$1 frozen=${2:-} i window before arrived pid owner
    : >"$TMP/$name.ms"
    for i in 1 2 3 4 5; do
        if [[ -n $frozen ]]; then
            printf 'frozen-%s' "$i" >"$TMP/frozen-$i.txt"
            e2e_clipboard_owner "owner_$i" UTF8_STRING "$TMP/frozen-$i.txt"
            owner=PID_owner_$i
            kill -STOP "${!owner}"
        fi
        e2e_spawn "target_${name}_$i" "$TEXT_TARGET" "pelto-target-$name-$i"
        pid=PID_target_${name}_$i
        e2e_wait 30 "the target window" xdotool search --name "^pelto-target-$name-$i\$"
        window=$(xdotool search --name "^pelto-target-$name-$i\$" | head -n1)
        timeout 10 xdotool windowactivate --sync "$window" 2>/dev/null || true
        e2e_wait 10 "the target to have the focus" bash -c "[[ \$(xdotool getactivewindow) == $window ]]"
        palette_with_query uuid
        sleep 0.2
        before=$(date +%s%3N)
        xdotool key Return
        e2e_wait 10 "the value in the target" grep -qE " ${UUID}\$" "$TMP/target_${name}_$i.log"
        arrived=$(grep -E " ${UUID}\$" "$TMP/target_${name}_$i.log" | head -n1 | cut -d' ' -f1)
        echo $((arrived - before)) >>"$TMP/$name.ms"
        e2e_wait 10 "the palette to close" e2e_palette_closed
        e2e_stop "${!pid}"
        if [[ -n $frozen ]]; then
            kill -CONT "${!owner}"
            e2e_stop "${!owner}"
        fi
    done
}
measure normal
measure frozen frozen
normal=$(sort -n "$TMP/normal.ms" | tr '\n' ' ')
frozen=$(sort -n "$TMP/frozen.ms" | tr '\n' ' ')
e2e_log "FIGURE Return to value in the target (ms), responsive clipboard owner: $normal"
e2e_log "FIGURE Return to value in the target (ms), stopped clipboard owner: $frozen"
printf 'responsive owner: %s\nstopped owner: %s\n' "$normal" "$frozen" >"$ARTIFACTS/return-to-value-ms.txt"

e2e_stop "$PID_app"
e2e_log "PASS"
