#!/usr/bin/env bash
# Injection into a real GTK text field (zenity) through XTEST and the real clipboard, with xclip
# as the previous clipboard owner: the value arrives in the field, and what xclip offered before
# (text, or a PNG image) is on the clipboard again afterwards. Then two faults: no window has the
# focus, and a clipboard owner that never answers.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_x

# inject NAME VALUE: runs the driver; waits for its result line. The driver stays alive (and
# keeps owning the restored clipboard) until the script ends.
inject() {
    "$INJECT" "$2" >"$TMP/$1.out" 2>"$TMP/$1.log" &
    E2E_PIDS+=($!)
    e2e_wait 60 "the injection result" grep -q '^result=' "$TMP/$1.out"
    RESULT=$(sed -n 's/^result=//p' "$TMP/$1.out")
}

# The paste races the 120 ms restore (the target must fetch the value in time); a machine busy
# enough to stall the GTK dialog that long is retried, at most three times.
inject_into_entry() {
    local name=$1 value=$2 attempt
    for attempt in 1 2 3; do
        open_entry "$name-entry-$attempt"
        inject "$name-inject-$attempt" "$value"
        [[ $RESULT == ok ]] || e2e_fail "$name: injection reported '$RESULT'"
        check_restored "$name"
        close_entry
        if [[ $(cat "$TMP/$name-entry-$attempt.out") == "$value" ]]; then
            e2e_log "$name: value arrived (attempt $attempt)"
            return 0
        fi
        e2e_log "$name: the dialog got '$(cat "$TMP/$name-entry-$attempt.out")', retrying"
    done
    e2e_fail "$name: the value never arrived in the text field"
}

# -- (a) text: "before-text" is back, the value arrived
printf 'before-text' >"$TMP/before.txt"
check_restored() {
    e2e_wait 10 "the text to be restored" bash -c \
        '[[ $(xclip -selection clipboard -o) == before-text ]]' ||
        e2e_fail "$1: clipboard holds '$(xclip -selection clipboard -o 2>&1)'"
}
e2e_clipboard_owner xclip_text UTF8_STRING "$TMP/before.txt"
inject_into_entry text "injected-42@example.com"

# -- (a) image: the PNG is back byte for byte
convert -size 40x30 xc:red "$TMP/before.png"
e2e_clipboard_owner xclip_image image/png "$TMP/before.png"
check_restored() {
    xclip -selection clipboard -t image/png -o >"$TMP/restored.png" ||
        e2e_fail "$1: no image on the clipboard"
    cmp -s "$TMP/before.png" "$TMP/restored.png" || e2e_fail "$1: the image changed"
}
inject_into_entry image "value-after-image"

# -- fault: the target closed before the paste (openbox still names the last dialog, which is gone)
no_live_active_window() {
    local window
    window=$(xdotool getactivewindow 2>/dev/null) || return 0
    ! xwininfo -id "$window" >/dev/null 2>&1
}
printf 'third' >"$TMP/third.txt"
e2e_clipboard_owner xclip_third UTF8_STRING "$TMP/third.txt"
e2e_wait 10 "the focused window to be gone" no_live_active_window
# Nothing is typed into nowhere: the value stays on the clipboard, and the result says so.
inject nofocus "lost-value"
[[ $RESULT == "No window has the keyboard focus, so nothing was typed. The value is on the clipboard." ]] ||
    e2e_fail "no focus: injection reported '$RESULT'"
[[ $(xclip -selection clipboard -o) == lost-value ]] ||
    e2e_fail "no focus: clipboard holds '$(xclip -selection clipboard -o 2>&1)'"

# -- fault: the clipboard owner never answers (a stopped xclip)
printf 'stuck' >"$TMP/stuck.txt"
e2e_clipboard_owner xclip_stuck UTF8_STRING "$TMP/stuck.txt"
kill -STOP "$PID_xclip_stuck"
open_entry stuck-entry
inject stuck "value-despite-stuck-owner"
kill -CONT "$PID_xclip_stuck"
[[ $RESULT == ok ]] || e2e_fail "stuck owner: injection reported '$RESULT'"
close_entry
[[ $(cat "$TMP/stuck-entry.out") == value-despite-stuck-owner ]] ||
    e2e_fail "stuck owner: the field got '$(cat "$TMP/stuck-entry.out")'"
e2e_log_has "$TMP/stuck.log" "The clipboard owner did not answer within 300 ms" ||
    e2e_fail "stuck owner: not logged"

e2e_log "PASS"
