# shellcheck shell=bash
# Headless sway for Wayland end-to-end tests; source it, then call sway_start.
#
# sway refuses to run as root, so under root the compositor, its session bus and every client
# run as the unprivileged user that scripts/bootstrap creates, in a runtime folder of their own.
# sway_start exports WAYLAND_DISPLAY, SWAYSOCK, XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS, and
# sets SWAY_X_DISPLAY, XWayland's display (DISPLAY for the test user's programs);
# run clients with `as_test_user COMMAND…`, or in the background with `sway_spawn NAME COMMAND…`.
# Everything started that way is ended by PID when the shell exits (sway_start sets the EXIT
# trap). Lines in SWAY_EXTRA_CONFIG (bindsym …) are added to sway's configuration. When sway
# cannot start here the test is skipped (status 77) with one line saying why.

# shellcheck source=tests/e2e/wayland/reach.sh
source "$(dirname "${BASH_SOURCE[0]}")/reach.sh"
# shellcheck source=tests/e2e/processes.sh
source "$(dirname "${BASH_SOURCE[0]}")/../processes.sh"

SWAY_TEST_USER=pelto-wayland-test
SWAY_PIDS=()
SWAY_DIR=""
SWAY_X_DISPLAY=""

sway_log() { echo "[$(date +%T.%3N)] $*" >&2; }

sway_skip() {
    echo "SKIP: $*"
    exit 77
}

# Fills TEST_USER_PREFIX with the command that runs a program as the test user (as ourselves
# when not root), in the session's environment and nothing else. It ends in exec calls only, so
# a program started through it in the background keeps the PID that $! names.
test_user_prefix() {
    TEST_USER_PREFIX=(env -i "HOME=$SWAY_DIR/home" "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
        "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" "PATH=$PATH" "LC_ALL=C.UTF-8"
        "XDG_CONFIG_HOME=$SWAY_DIR/home/.config" "NO_AT_BRIDGE=1")
    # Empty until sway runs; sway itself would take an empty SWAYSOCK for its socket's path.
    [[ -z ${WAYLAND_DISPLAY:-} ]] || TEST_USER_PREFIX+=("WAYLAND_DISPLAY=$WAYLAND_DISPLAY")
    [[ -z ${SWAYSOCK:-} ]] || TEST_USER_PREFIX+=("SWAYSOCK=$SWAYSOCK")
    [[ -z ${SWAY_X_DISPLAY:-} ]] || TEST_USER_PREFIX+=("DISPLAY=$SWAY_X_DISPLAY")
    if ((EUID == 0)); then
        TEST_USER_PREFIX=(setpriv --reuid="$SWAY_TEST_USER" --regid="$SWAY_TEST_USER" --init-groups
            -- "${TEST_USER_PREFIX[@]}")
    fi
}

# as_test_user COMMAND…: runs COMMAND as the test user in the session.
as_test_user() {
    test_user_prefix
    "${TEST_USER_PREFIX[@]}" "$@"
}

# sway_spawn NAME COMMAND…: starts COMMAND as the test user in the background, output in
# $SWAY_DIR/NAME.log; its PID lands in SWAY_PIDS and in SWAY_PID_<NAME>.
sway_spawn() {
    local name=$1
    shift
    test_user_prefix
    "${TEST_USER_PREFIX[@]}" "$@" >"$SWAY_DIR/$name.log" 2>&1 &
    SWAY_PIDS+=($!)
    printf -v "SWAY_PID_$name" '%s' "$!"
}

sway_cleanup() {
    local status=$?
    e2e_stop_processes "${SWAY_PIDS[@]}"
    if ((status != 0 && status != 77)) && [[ -n $SWAY_DIR ]]; then
        e2e_dump_logs "$SWAY_DIR"
    fi
    [[ -z $SWAY_DIR ]] || rm -rf "$SWAY_DIR"
    exit "$status"
}

# sway_wait SECONDS COMMAND…: polls COMMAND until it succeeds; false at the deadline.
sway_wait() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

sway_has_keyboard() {
    as_test_user swaymsg -t get_inputs -r | grep -q '"type": "keyboard"'
}

sway_start() {
    command -v sway >/dev/null || sway_skip "sway is not installed (scripts/bootstrap installs it)"
    if ((EUID == 0)) && ! id -u "$SWAY_TEST_USER" >/dev/null 2>&1; then
        sway_skip "no user $SWAY_TEST_USER to run sway as (scripts/bootstrap creates it)"
    fi
    SWAY_DIR=$(mktemp -d "${TMPDIR:-/tmp}/pelto-sway.XXXXXX")
    trap sway_cleanup EXIT
    chmod 755 "$SWAY_DIR"
    # The variables named in SWAY_STAGE hold programs the test user must be able to run.
    # shellcheck disable=SC2086
    wl_stage "$SWAY_TEST_USER" "$SWAY_DIR/stage" ${SWAY_STAGE:-}
    mkdir -p "$SWAY_DIR/runtime" "$SWAY_DIR/home/.config" "$SWAY_DIR/work"
    chmod 700 "$SWAY_DIR/runtime"
    ((EUID != 0)) || chown -R "$SWAY_TEST_USER:" "$SWAY_DIR/runtime" "$SWAY_DIR/home" "$SWAY_DIR/work"
    # XWayland starts with its first X client; the X display goes to SWAY_X_DISPLAY.
    cat >"$SWAY_DIR/sway.config" <<CONFIG
xwayland enable
default_border none
focus_follows_mouse no
exec printf %s "\$DISPLAY" >'$SWAY_DIR/work/x-display'
CONFIG
    printf '%s\n' "${SWAY_EXTRA_CONFIG:-}" >>"$SWAY_DIR/sway.config"
    export XDG_RUNTIME_DIR="$SWAY_DIR/runtime"
    unset WAYLAND_DISPLAY SWAYSOCK
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    sway_spawn bus dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
    sway_spawn sway env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$SWAY_DIR/sway.config"
    if ! sway_wait 15 compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" ||
        ! sway_wait 5 compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]"; then
        sway_skip "headless sway did not start here: $(tail -n 1 "$SWAY_DIR/sway.log")"
    fi
    local found
    found=$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" | head -n 1)
    export WAYLAND_DISPLAY=${found##*/}
    SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -n 1)
    export SWAYSOCK
    if sway_wait 5 test -s "$SWAY_DIR/work/x-display"; then
        SWAY_X_DISPLAY=$(<"$SWAY_DIR/work/x-display")
    fi
    # Without any input device sway loses the first key of each new virtual keyboard; one
    # keyboard that stays around avoids that.
    sway_spawn wtype wtype -s 3600000
    sway_wait 5 sway_has_keyboard || sway_skip "sway does not list the kept-alive virtual keyboard"
    sway_log "sway runs on $WAYLAND_DISPLAY"
}
