# Shared helpers of the end-to-end scripts. Each script gets its own X server (Xvfb picks a free
# display number itself), window manager, home and runtime folders; everything started here is
# recorded by PID and ended by the EXIT trap, so no stale grab or clipboard owner outlives a run.
set -euo pipefail
# shellcheck source=tests/e2e/processes.sh
source "$(dirname "${BASH_SOURCE[0]}")/processes.sh"

E2E_PIDS=()
INJECT="" GRAB="" HOLD="" TEXT_TARGET="" PELTO="" ARTIFACTS=""

e2e_init() {
    while (($#)); do
        case "$1" in
        --inject) INJECT="$2"; shift 2 ;;
        --grab) GRAB="$2"; shift 2 ;;
        --hold) HOLD="$2"; shift 2 ;;
        --text-target) TEXT_TARGET="$2"; shift 2 ;;
        --pelto) PELTO="$2"; shift 2 ;;
        --artifacts) ARTIFACTS="$2"; shift 2 ;;
        *) echo "unknown argument $1" >&2; exit 64 ;;
        esac
    done
    TMP=$(mktemp -d "${TMPDIR:-/tmp}/pelto-e2e.XXXXXX")
    mkdir -p "$TMP/home" "$TMP/config" "$TMP/data" "$TMP/runtime" "${ARTIFACTS:=$TMP/artifacts}"
    chmod 700 "$TMP/runtime"
    export HOME="$TMP/home" XDG_CONFIG_HOME="$TMP/config" XDG_DATA_HOME="$TMP/data"
    export XDG_RUNTIME_DIR="$TMP/runtime"
    # The one-time welcome window would take the focus and count as one of Pelto's windows; only
    # the product kit's test (appkit.sh) starts without this.
    mkdir -p "$XDG_CONFIG_HOME/Pelto"
    printf '[General]\nqrvworks.pelto.firstRunCompleted=true\n' >"$XDG_CONFIG_HOME/Pelto/Pelto.ini"
    # No desktop session around us: no bus, no accessibility bridge, X11 only, our logs on stderr.
    unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM PELTO_UNDER_TEST
    unset XCTestConfigurationFilePath
    export NO_AT_BRIDGE=1 GTK_A11Y=none PELTO_LOG_STDERR=1
    trap e2e_cleanup EXIT
}

e2e_log() { echo "[$(date +%T.%3N)] $*" >&2; }

e2e_cleanup() {
    local status=$?
    e2e_stop_processes "${E2E_PIDS[@]}"
    cp "$TMP"/*.log "$ARTIFACTS"/ 2>/dev/null || true
    ((status == 0)) || e2e_dump_logs "$TMP"
    rm -rf "$TMP"
    exit "$status"
}

# e2e_spawn NAME COMMAND...: starts COMMAND in the background, output in $TMP/NAME.log; the PID
# lands in E2E_PIDS and in the variable PID_<NAME>.
e2e_spawn() {
    local name=$1
    shift
    "$@" >"$TMP/$name.log" 2>&1 &
    E2E_PIDS+=($!)
    printf -v "PID_$name" '%s' "$!"
}

# e2e_wait SECONDS DESCRIPTION COMMAND...: polls COMMAND until it succeeds.
e2e_wait() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        if ((SECONDS >= deadline)); then
            e2e_log "timed out after ${seconds}s waiting for: $what"
            return 1
        fi
        sleep 0.1
    done
}

# e2e_start_x [XVFB ARGUMENTS...]: an X server of our own, then openbox.
e2e_start_x() {
    local displayfile="$TMP/display"
    : >"$displayfile"
    Xvfb -displayfd 5 -nolisten tcp -noreset -screen 0 1280x1024x24 "$@" \
        5>"$displayfile" >"$TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait 30 "Xvfb to report its display" test -s "$displayfile"
    export DISPLAY=":$(head -n1 "$displayfile")"
    e2e_wait 30 "the X server on $DISPLAY" xdpyinfo
    e2e_spawn openbox openbox --sm-disable
    e2e_wait 30 "openbox to manage the screen" bash -c \
        'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
    e2e_log "X server on $DISPLAY with openbox"
}

# e2e_start_atspi: a session bus of our own with the accessibility bus on it; the app started
# afterwards exposes its windows there, as to a screen reader.
e2e_start_atspi() {
    e2e_spawn dbus dbus-daemon --session --nofork --address="unix:path=$TMP/bus"
    e2e_wait 30 "the session bus" test -S "$TMP/bus"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$TMP/bus" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    unset NO_AT_BRIDGE
    e2e_spawn atspi /usr/libexec/at-spi-bus-launcher --launch-immediately
    e2e_wait 30 "the accessibility bus" dbus-send --session --print-reply --dest=org.a11y.Bus \
        /org/a11y/bus org.a11y.Bus.GetAddress
}

# e2e_clipboard_owner NAME TYPE FILE: xclip serves FILE as TYPE on the clipboard (in the
# foreground, so its PID is ours) until another client takes the clipboard. Returns once the
# clipboard answers with FILE's bytes: until xclip has taken over, the previous owner answers,
# so FILE must differ from what was there before.
e2e_clipboard_owner() {
    e2e_spawn "$1" xclip -quiet -selection clipboard -t "$2" -i "$3"
    e2e_wait 30 "xclip to own the clipboard" bash -c \
        "xclip -selection clipboard -t '$2' -o | cmp -s - '$3'"
}

# e2e_log_has FILE TEXT: the log contains the line fragment.
e2e_log_has() { grep -qF -- "$2" "$1"; }

e2e_fail() {
    e2e_log "FAIL: $*"
    exit 1
}

# e2e_wait_log SECONDS FILE TEXT: waits until the log file holds TEXT.
e2e_wait_log() {
    e2e_wait "$1" "\"$3\" in ${2##*/}" grep -qF -- "$3" "$2"
}

# e2e_start_app NAME: the tray app, its log (our log lines on stderr) in $TMP/NAME.log; returns
# once the first registry load was applied.
e2e_start_app() {
    e2e_spawn "$1" "$PELTO"
    e2e_wait_log 60 "$TMP/$1.log" "Registry loaded with"
}

# e2e_adopt_spawned_app: an app that `pelto …` started is nobody's child here; its PID is in
# the instance lock file, and it is ended with the rest.
e2e_adopt_spawned_app() {
    local lock="$XDG_RUNTIME_DIR/pelto-x11${DISPLAY%.*}.lock"
    e2e_wait 30 "the started app's lock file" test -s "$lock"
    E2E_PIDS+=("$(head -n1 "$lock")")
}

# e2e_stop PID: ends one process with SIGTERM (a clean quit for the app) and waits for it.
e2e_stop() {
    kill -TERM "$1" 2>/dev/null || true
    e2e_wait 30 "process $1 to end" bash -c "! kill -0 $1"
}

# e2e_viewable_windows CLASS: "WIDTHxHEIGHT+X+Y" of every mapped top-level window of the class.
e2e_viewable_windows() {
    local id
    for id in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
        xwininfo -id "$id" | awk '
            /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
            /Width:/ {w=$NF} /Height:/ {h=$NF}
            END {printf "%sx%s+%s+%s\n", w, h, x, y}'
    done
}

# ---- the floating palette

# e2e_palette_geometry: "WIDTHxHEIGHT+X+Y" of the mapped palette, or nothing.
e2e_palette_geometry() { e2e_viewable_windows pelto | grep '^560x390+' | head -n1; }
e2e_palette_open() { [[ -n $(e2e_palette_geometry) ]]; }
e2e_palette_closed() { [[ -z $(e2e_palette_geometry) ]]; }

# e2e_count LOG TEXT: how many lines of LOG contain TEXT.
e2e_count() { grep -cF -- "$2" "$1" || true; }

# The palette helpers below read the app's log from $APP.

# e2e_palette_wait_for_keyboard BEFORE: the palette took the keyboard (more grab lines than BEFORE); keys
# typed earlier would still go to the focused application.
e2e_palette_wait_for_keyboard() {
    e2e_wait 30 "the palette to take the keyboard" \
        bash -c "(( \$(grep -cF 'The palette has the keyboard' '$APP') > $1 ))"
}

# e2e_palette_open_with COMMAND...: runs COMMAND (a shortcut press or `pelto palette`) until the palette is
# on screen with the keyboard. A press can be lost while the X server still sets up the grab.
e2e_palette_open_with() {
    local attempt grabs
    for attempt in 1 2 3; do
        grabs=$(e2e_count "$APP" "The palette has the keyboard")
        "$@"
        if e2e_wait 5 "the palette" e2e_palette_open; then
            e2e_palette_wait_for_keyboard "$grabs"
            return 0
        fi
    done
    e2e_fail "the palette never opened with: $*"
}

# e2e_palette_close_with COMMAND...: runs COMMAND until the palette is gone.
e2e_palette_close_with() {
    local attempt
    for attempt in 1 2 3; do
        "$@"
        e2e_wait 5 "the palette to close" e2e_palette_closed && return 0
    done
    e2e_fail "the palette never closed with: $*"
}

# open_entry NAME: a zenity entry dialog with the keyboard focus; its answer goes to
# $TMP/NAME.out when it closes.
open_entry() {
    local title="pelto-e2e-$1"
    zenity --entry --title="$title" --text="Paste here" >"$TMP/$1.out" 2>"$TMP/$1.log" &
    E2E_PIDS+=($!)
    ENTRY_PID=$!
    e2e_wait 60 "the $title dialog" xdotool search --name "^${title}\$"
    ENTRY_WINDOW=$(xdotool search --name "^${title}\$" | head -n1)
    timeout 10 xdotool windowactivate --sync "$ENTRY_WINDOW" 2>/dev/null || true
    e2e_wait 30 "$title to have the focus" entry_has_focus
}
entry_has_focus() { [[ $(xdotool getactivewindow 2>/dev/null) == "$ENTRY_WINDOW" ]]; }

# close_entry: Return submits the dialog; its answer is then in $TMP/NAME.out.
close_entry() {
    xdotool key --clearmodifiers Return
    e2e_wait 30 "the dialog to close" bash -c "! kill -0 $ENTRY_PID"
}
