# A minimal headless sway session for the end-to-end scripts (source after session.sh and
# wl_init): sway with the headless backend and no input devices, its session bus, and one virtual
# keyboard kept alive (with none, sway loses the first key of each new virtual keyboard).

# sway_start: the compositor; sets SWAYSOCK and WAYLAND_DISPLAY for what starts later, and skips
# the test when sway cannot start here.
sway_start() {
    command -v sway >/dev/null || wl_skip "sway is not installed"
    printf 'output HEADLESS-1 resolution 1280x800\n' >"$TMP/sway.conf"
    chmod 644 "$TMP/sway.conf"
    wl_start_session_bus
    wl_setenv WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
    wl_spawn sway sway -c "$TMP/sway.conf"
    if ! e2e_wait 30 "sway's IPC socket" compgen -G "$TMP/runtime/sway-ipc.*.sock"; then
        wl_skip "headless sway did not start here: $(tail -n 1 "$TMP/sway.log")"
    fi
    local socket display
    socket=$(compgen -G "$TMP/runtime/sway-ipc.*.sock" | head -n1)
    e2e_wait 30 "sway's Wayland socket" compgen -G "$TMP/runtime/wayland-*[0-9]"
    display=$(compgen -G "$TMP/runtime/wayland-*[0-9]" | head -n1)
    wl_setenv SWAYSOCK="$socket" WAYLAND_DISPLAY="${display##*/}"
    wl_spawn keyboard wtype -s 3600000
    e2e_log "sway on ${display##*/}"
}
