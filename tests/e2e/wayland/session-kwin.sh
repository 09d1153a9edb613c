# A headless KWin session for the end-to-end scripts (source after session.sh and wl_init):
# `kwin_wayland --virtual` on a socket of its own, its session bus, and the desktop portal with
# KDE's backend started on demand by that bus.

# kwin_allow_fake_input PROGRAM: KWin offers its fake input only to a program whose installed
# .desktop file asks for it, found by the program's real path.
kwin_allow_fake_input() {
    local program
    program=$(readlink -f "$1")
    mkdir -p "$TMP/home/.local/share/applications"
    cat >"$TMP/home/.local/share/applications/pelto-e2e-${program##*/}.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=${program##*/}
Exec=$program
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
DESKTOP
    chown -R "$WL_USER:" "$TMP/home/.local"
}

# kwin_start: the compositor, with a rootless XWayland whose display lands in WL_X_DISPLAY (and
# DISPLAY for everything started afterwards); skips the test when KWin cannot start here.
kwin_start() {
    wl_setenv WAYLAND_DISPLAY=wayland-pelto XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland \
        QT_QPA_PLATFORM=wayland KDE_FULL_SESSION=true
    # The installed binary carries a file capability some sandboxes refuse to execute; a copy has
    # none. KWin recognises itself by the name's ending.
    cp "$(command -v kwin_wayland)" "$TMP/bin/kwin_wayland" ||
        wl_skip "KWin is not installed (kwin-wayland)"
    # The service cache KWin reads the fake input permissions from.
    wl_user kbuildsycoca5 >"$TMP/kbuildsycoca.log" 2>&1 || true
    wl_start_session_bus
    # KWin runs the programs it is given once XWayland is up, with DISPLAY set (one argument each:
    # it splits them at spaces).
    printf '#!/bin/sh\nprintf %%s "$DISPLAY" >"%s"\n' "$TMP/runtime/x-display" >"$TMP/bin/x-display"
    chmod 755 "$TMP/bin/x-display"
    wl_spawn kwin "$TMP/bin/kwin_wayland" --virtual --xwayland --no-lockscreen \
        --socket wayland-pelto --width 1280 --height 800 "$TMP/bin/x-display"
    if ! e2e_wait 30 "KWin's Wayland socket" test -S "$TMP/runtime/wayland-pelto"; then
        wl_skip "kwin_wayland --virtual did not start here: $(tail -n 1 "$TMP/kwin.log")"
    fi
    e2e_wait 30 "KWin's XWayland" test -s "$TMP/runtime/x-display" ||
        wl_skip "KWin started no XWayland here: $(tail -n 1 "$TMP/kwin.log")"
    WL_X_DISPLAY=$(<"$TMP/runtime/x-display")
    wl_setenv DISPLAY="$WL_X_DISPLAY"
    e2e_log "KWin on wayland-pelto, XWayland on $WL_X_DISPLAY"
}
