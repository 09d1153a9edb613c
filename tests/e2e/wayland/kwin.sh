# shellcheck shell=bash
# Headless KWin (kwin_wayland --virtual) for Wayland end-to-end tests; source it, then call
# kwin_start PROGRAM…, naming the programs to be offered KWin's fake input. Shares sway.sh's
# helpers: the unprivileged user, as_test_user, the cleanup by PID and the skip (status 77).
#
# KWin offers fake input only to a client whose executable is the Exec of an installed .desktop
# file listing it in X-KDE-Wayland-Interfaces (compared as canonical absolute paths), as found in
# the service cache that kbuildsycoca5 builds. Its installed binary carries a file capability this
# sandbox refuses, so a copy runs; its name must still end in kwin_wayland.

# shellcheck source=tests/e2e/wayland/sway.sh
source "$(dirname "${BASH_SOURCE[0]}")/sway.sh"

kwin_start() {
    command -v kwin_wayland >/dev/null ||
        sway_skip "kwin_wayland is not installed (scripts/bootstrap installs kwin-wayland)"
    if ((EUID == 0)) && ! id -u "$SWAY_TEST_USER" >/dev/null 2>&1; then
        sway_skip "no user $SWAY_TEST_USER to run KWin as (scripts/bootstrap creates it)"
    fi
    SWAY_DIR=$(mktemp -d "${TMPDIR:-/tmp}/pelto-kwin.XXXXXX")
    trap sway_cleanup EXIT
    chmod 755 "$SWAY_DIR"
    local applications="$SWAY_DIR/home/.local/share/applications" program i=0
    mkdir -p "$SWAY_DIR/runtime" "$SWAY_DIR/home/.config" "$applications" "$SWAY_DIR/work" \
        "$SWAY_DIR/bin"
    chmod 700 "$SWAY_DIR/runtime"
    cp "$(command -v kwin_wayland)" "$SWAY_DIR/bin/kwin_wayland"
    for program in "$@"; do
        printf '[Desktop Entry]\nType=Application\nName=Test %s\nExec=%s\nNoDisplay=true\n%s\n' \
            "$((++i))" "$(readlink -f "$program")" \
            'X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input' >"$applications/pelto-test-$i.desktop"
    done
    ((EUID != 0)) || chown -R "$SWAY_TEST_USER:" "$SWAY_DIR/runtime" "$SWAY_DIR/home" "$SWAY_DIR/work"
    export XDG_RUNTIME_DIR="$SWAY_DIR/runtime"
    unset WAYLAND_DISPLAY SWAYSOCK
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    sway_spawn bus dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
    as_test_user timeout 60 kbuildsycoca5 >"$SWAY_DIR/sycoca.log" 2>&1 ||
        sway_skip "kbuildsycoca5 failed: $(tail -n 1 "$SWAY_DIR/sycoca.log")"
    sway_spawn kwin env QT_QPA_PLATFORM=offscreen "$SWAY_DIR/bin/kwin_wayland" --virtual \
        --no-lockscreen --socket wayland-kwin --width 1024 --height 768
    sway_wait 20 test -S "$XDG_RUNTIME_DIR/wayland-kwin" ||
        sway_skip "headless KWin did not start here: $(tail -n 1 "$SWAY_DIR/kwin.log")"
    export WAYLAND_DISPLAY=wayland-kwin
    sway_wait 10 as_test_user wayland-info ||
        sway_skip "headless KWin does not answer: $(tail -n 1 "$SWAY_DIR/kwin.log")"
    sway_log "KWin runs on $WAYLAND_DISPLAY"
}
