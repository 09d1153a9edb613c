#!/usr/bin/env bash
# The floating palette in the real app, over a focused GTK text field (zenity): Super+Shift+M
# opens it (screenshot kept as an artifact) and a second press closes it; typing "email" and
# Return types an e-mail address into the field, which kept the focus all along, and the earlier
# clipboard text (xclip's) is back afterwards; `pelto palette` from a second process toggles it;
# "batch 25" posts the batch request with 25 rows. Last, with the keyboard held by another client,
# the palette takes the focus and hands it back to the field before pasting.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

press_palette_chord() { xdotool key --clearmodifiers super+shift+m; }

# ---------------------------------------------------------------- with XTEST (direct typing)
e2e_start_x
printf 'before-text' >"$TMP/before.txt"
e2e_clipboard_owner xclip_text UTF8_STRING "$TMP/before.txt"
e2e_start_app app
# What this X11 session offers the palette, kept for comparison with the Wayland sessions.
"$PELTO" doctor >"$ARTIFACTS/doctor-x11.txt" || e2e_fail "doctor: $(cat "$ARTIFACTS/doctor-x11.txt")"
for expected in "^shortcut: X11 key grab" "^palette: keyboard grab" "^typing: XTEST"; do
    grep -q "$expected" "$ARTIFACTS/doctor-x11.txt" || e2e_fail "doctor: no \"$expected\""
done
APP=$TMP/app.log

# -- the shortcut opens the palette over the focused field, which keeps the focus
open_entry shortcut
e2e_palette_open_with press_palette_chord
geometry=$(e2e_palette_geometry)
[[ $geometry == 560x390+360+90 ]] || e2e_fail "the palette is at $geometry, not centred 90 below the top"
entry_has_focus || e2e_fail "the palette took the focus from the text field"
e2e_log "palette open at $geometry; the text field kept the focus"
sleep 0.3 # the first frame after the map
import -window root "$TMP/screen-empty.png"
convert "$TMP/screen-empty.png" -crop "$geometry" +repage "$ARTIFACTS/palette-empty-query.png"

# -- a second press closes it
e2e_palette_close_with press_palette_chord
e2e_log_has "$APP" "Quick Inject Palette closed" || e2e_fail "the close was not logged"
e2e_log "a second press closed the palette"
close_entry

# -- "email" and Return type an address into the field; xclip's text is back afterwards
check_restored() {
    e2e_wait 10 "the text to be restored" bash -c \
        '[[ $(xclip -selection clipboard -o) == before-text ]]' ||
        e2e_fail "clipboard holds '$(xclip -selection clipboard -o 2>&1)'"
}
typed=""
for attempt in 1 2 3; do
    open_entry "email-$attempt"
    e2e_palette_open_with press_palette_chord
    grabs=$(e2e_count "$APP" "The palette has the keyboard")
    # The query of the previous showing remains: select it away first.
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 30 email
    sleep 0.3 # let the rows paint for the screenshot; Return queues behind the typed keys anyway
    if ((attempt == 1)); then
        import -window root "$TMP/screen-email.png"
        convert "$TMP/screen-email.png" -crop "$(e2e_palette_geometry)" +repage "$ARTIFACTS/palette.png"
        e2e_log "screenshot: $ARTIFACTS/palette.png"
    fi
    entry_has_focus || e2e_fail "the text field lost the focus while the palette showed"
    xdotool key --clearmodifiers Return
    e2e_wait 10 "the palette to close after the paste" e2e_palette_closed ||
        e2e_fail "the palette stayed open: $(grep 'Status:' "$APP" | tail -n1)"
    check_restored
    close_entry
    typed=$(cat "$TMP/email-$attempt.out")
    if [[ $typed =~ ^[^@[:space:]]+@[^@[:space:]]+\.[a-z]+$ ]]; then
        e2e_log "typed into the field: $typed (attempt $attempt)"
        break
    fi
    e2e_log "the field got '$typed', retrying"
    typed=""
done
[[ -n $typed ]] || e2e_fail "no e-mail address arrived in the text field"
kill -0 "$PID_xclip_text" 2>/dev/null && e2e_log "xclip still serves the clipboard"

# -- `pelto palette` from a second process toggles the palette
e2e_palette_open_with "$PELTO" palette
e2e_palette_close_with "$PELTO" palette
[[ $(e2e_count "$APP" "Request from the pelto command: palette") -ge 2 ]] ||
    e2e_fail "the requests did not come from the pelto command"
e2e_log "pelto palette toggles the palette"

# -- "batch 25" posts the batch request. One press must do: the releases of earlier presses
# reached the palette (which held the keyboard), not the shortcut's grab, and must still count.
grabs=$(e2e_count "$APP" "The palette has the keyboard")
press_palette_chord
e2e_wait 10 "the palette" e2e_palette_open || e2e_fail "a shortcut press after the palette was lost"
e2e_palette_wait_for_keyboard "$grabs"
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 30 "batch 25"
sleep 0.3 # the typed keys painted, for the screenshot; Return queues behind them anyway
import -window root "$TMP/screen-batch.png"
convert "$TMP/screen-batch.png" -crop "$(e2e_palette_geometry)" +repage "$ARTIFACTS/palette-batch-25.png"
e2e_log "screenshot: $ARTIFACTS/palette-batch-25.png"
xdotool key --clearmodifiers Return
e2e_wait_log 30 "$APP" "Posted PeltoOpenBatch with 25 rows"
e2e_wait 10 "the palette to close" e2e_palette_closed || e2e_fail "batch 25 left the palette open"
painted=$(sed -n 's/.*Quick Inject Palette painted \([0-9]*\) ms.*/\1/p' "$APP" | tr '\n' ' ')
e2e_log "palette painted after (ms): $painted"
# -- another client holds the keyboard when the palette opens: the palette takes the focus
# instead, and before the paste gives it back to the text field. It keeps taking the focus from
# then on, so a retry (a paste that lost the race with the restore) needs no holder.
palette_has_focus() { [[ $(xdotool getactivewindow 2>/dev/null) != "$ENTRY_WINDOW" ]] && e2e_palette_open; }
typed=""
for attempt in 1 2 3; do
    open_entry "fallback-$attempt"
    if ((attempt == 1)); then
        e2e_spawn holder "$HOLD" 1500
        e2e_wait_log 30 "$TMP/holder.log" "holding"
    fi
    focused=$(e2e_count "$APP" "The palette has the focus")
    "$PELTO" palette
    e2e_wait 10 "the palette" e2e_palette_open || e2e_fail "the palette did not open"
    if ((attempt == 1)); then
        e2e_wait_log 30 "$APP" "The keyboard grab was refused; the palette takes the focus instead"
        e2e_wait_log 30 "$TMP/holder.log" "released"
    fi
    # Keys typed before the app knows it has the focus could still go elsewhere.
    e2e_wait 10 "the palette to have the focus" bash -c \
        "(( \$(grep -cF 'The palette has the focus' '$APP') > $focused ))" ||
        e2e_fail "the palette never got the focus"
    palette_has_focus || e2e_fail "the window manager does not show the palette as active"
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 30 email
    xdotool key --clearmodifiers Return
    e2e_wait 10 "the palette to close after the paste" e2e_palette_closed ||
        e2e_fail "the palette stayed open: $(grep 'Status:' "$APP" | tail -n1)"
    e2e_wait 10 "the text field to have the focus back" entry_has_focus ||
        e2e_fail "the focus did not return to the text field"
    close_entry
    typed=$(cat "$TMP/fallback-$attempt.out")
    if [[ $typed =~ ^[^@[:space:]]+@[^@[:space:]]+\.[a-z]+$ ]]; then
        break
    fi
    e2e_log "the field got '$typed', retrying"
    typed=""
done
[[ -n $typed ]] || e2e_fail "no e-mail address arrived with the keyboard held elsewhere"
grep -q "did not get it back in time" "$APP" && e2e_fail "the focus came back too late"
e2e_log "with the keyboard held elsewhere: typed $typed after giving the focus back"

e2e_stop "$PID_app"
e2e_log "PASS"
