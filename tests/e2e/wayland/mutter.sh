# A headless mutter session for the end-to-end scripts (source after session.sh and wl_init):
# `mutter --headless` with one virtual monitor, Wayland only, its session bus, and the desktop
# portal with GNOME's backend started on demand by that bus.

# mutter_start: the compositor; skips the test when mutter cannot start here.
mutter_start() {
    command -v mutter >/dev/null || wl_skip "mutter is not installed"
    wl_setenv WAYLAND_DISPLAY=wayland-pelto XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland \
        QT_QPA_PLATFORM=wayland GDK_BACKEND=wayland
    wl_start_session_bus
    wl_spawn mutter mutter --headless --virtual-monitor 1280x800 --wayland --no-x11 \
        --wayland-display wayland-pelto
    if ! e2e_wait 30 "mutter's Wayland socket" test -S "$TMP/runtime/wayland-pelto"; then
        wl_skip "mutter --headless did not start here: $(tail -n 1 "$TMP/mutter.log")"
    fi
    e2e_wait 30 "mutter's remote desktop service" wl_user dbus-send --session --print-reply \
        --dest=org.gnome.Mutter.RemoteDesktop /org/gnome/Mutter/RemoteDesktop \
        org.freedesktop.DBus.Properties.Get string:org.gnome.Mutter.RemoteDesktop \
        string:SupportedDeviceTypes ||
        wl_skip "mutter runs but offers no remote desktop service here"
    e2e_log "mutter on wayland-pelto"
}
