# Shared helpers of the Wayland end-to-end scripts. They run as root (as ctest does here) and
# start the compositor, its session bus and every client as the unprivileged test user, with a
# runtime folder, home and bus of their own; everything started is recorded by PID and ended by
# the EXIT trap, and the cgroups made for an app id are removed after it.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
# shellcheck source=tests/e2e/wayland/reach.sh
source "$(dirname "${BASH_SOURCE[0]}")/reach.sh"

WL_USER=pelto-wayland-test
WL_PIDS=()
WL_CGROUPS=()
WL_ENV=()
KWIN_KEYS="" PORTAL_SHORTCUTS="" PORTAL_TYPIST="" BINDER="" TEXT_TARGET="" PELTO="" ARTIFACTS=""

# wl_skip REASON: the compositor cannot run here; ctest reports the test as skipped.
wl_skip() {
    echo "SKIP: $*" >&2
    exit 77
}

wl_init() {
    while (($#)); do
        case "$1" in
        --kwin-keys) KWIN_KEYS="$2"; shift 2 ;;
        --portal-shortcuts) PORTAL_SHORTCUTS="$2"; shift 2 ;;
        --portal-typist) PORTAL_TYPIST="$2"; shift 2 ;;
        --binder) BINDER="$2"; shift 2 ;;
        --text-target) TEXT_TARGET="$2"; shift 2 ;;
        --pelto) PELTO="$2"; shift 2 ;;
        --artifacts) ARTIFACTS="$2"; shift 2 ;;
        *) echo "unknown argument $1" >&2; exit 64 ;;
        esac
    done
    [[ $(id -u) -eq 0 ]] || wl_skip "these tests start the compositor as $WL_USER and need root"
    id "$WL_USER" >/dev/null 2>&1 || e2e_fail "no user $WL_USER (scripts/bootstrap creates it)"
    WL_UID=$(id -u "$WL_USER")
    WL_GID=$(id -g "$WL_USER")
    TMP=$(mktemp -d "${TMPDIR:-/tmp}/pelto-wl.XXXXXX")
    chmod 755 "$TMP"
    mkdir -p "$TMP/home" "$TMP/runtime" "$TMP/bin" "${ARTIFACTS:=$TMP/artifacts}"
    chown "$WL_USER:" "$TMP/home" "$TMP/runtime"
    chmod 700 "$TMP/runtime"
    wl_stage "$WL_USER" "$TMP/stage" KWIN_KEYS PORTAL_SHORTCUTS PORTAL_TYPIST BINDER TEXT_TARGET PELTO
    WL_ENV=(
        PATH=/usr/local/bin:/usr/bin:/bin
        HOME="$TMP/home"
        XDG_RUNTIME_DIR="$TMP/runtime"
        XDG_CONFIG_HOME="$TMP/home/.config"
        XDG_DATA_HOME="$TMP/home/.local/share"
        XDG_CACHE_HOME="$TMP/home/.cache"
        DBUS_SESSION_BUS_ADDRESS="unix:path=$TMP/runtime/bus"
        LC_ALL=C.UTF-8
        NO_AT_BRIDGE=1
        GTK_A11Y=none
    )
    trap wl_cleanup EXIT
    trap "exit 143" TERM INT
}

# wl_setenv NAME=VALUE...: adds to the environment of everything started from now on.
wl_setenv() { WL_ENV+=("$@"); }

# wl_enable_accessibility: programs started from now on talk to the accessibility bus (which the
# session bus starts on demand), so a test can read and press their widgets.
wl_enable_accessibility() {
    local kept=() entry
    for entry in "${WL_ENV[@]}"; do
        [[ $entry == NO_AT_BRIDGE=* || $entry == GTK_A11Y=* ]] || kept+=("$entry")
    done
    WL_ENV=("${kept[@]}")
}

# wl_user COMMAND...: runs COMMAND as the test user in the session's environment, in the
# foreground (wl_spawn starts one in the background).
wl_user() {
    setpriv --reuid="$WL_UID" --regid="$WL_GID" --init-groups env -i "${WL_ENV[@]}" "$@"
}

# wl_spawn NAME COMMAND...: starts COMMAND as the test user in the background, output in
# $TMP/NAME.log, PID in WL_PIDS and in PID_<NAME> (the command's own: started as a simple command,
# not through a function, so no subshell stands in between).
wl_spawn() {
    local name=$1
    shift
    setpriv --reuid="$WL_UID" --regid="$WL_GID" --init-groups env -i "${WL_ENV[@]}" "$@" \
        >"$TMP/$name.log" 2>&1 &
    WL_PIDS+=($!)
    printf -v "PID_$name" '%s' "$!"
}

# wl_spawn_app NAME APP_ID COMMAND...: like wl_spawn, inside a cgroup named as a desktop
# launcher names an application's scope (app-<APP_ID>-<n>.scope under the user's systemd
# manager), where the desktop portal reads the caller's app id from. Needs a writable cgroup v2
# hierarchy; fails the test when there is none.
wl_spawn_app() {
    local name=$1 app_id=$2
    shift 2
    local root
    if [[ $(stat -f -c %T /sys/fs/cgroup) == cgroup2fs ]]; then
        root=/sys/fs/cgroup
    elif [[ -d /sys/fs/cgroup/unified ]]; then
        root=/sys/fs/cgroup/unified
    else
        e2e_fail "no cgroup v2 hierarchy to give $name an app id"
    fi
    local parent="$root/user.slice/user-$WL_UID.slice/user@$WL_UID.service/app.slice"
    local scope="$parent/app-$app_id-$$.scope"
    local dir="$parent"
    local made=()
    while [[ ! -d $dir ]]; do
        made=("$dir" "${made[@]}")
        dir=${dir%/*}
    done
    mkdir -p "$scope" || e2e_fail "cannot make the cgroup $scope for $name's app id"
    # Removed innermost first, each only once empty.
    WL_CGROUPS=("$scope" $(printf '%s\n' "${made[@]}" | tac) "${WL_CGROUPS[@]}")
    bash -c 'echo $$ >"$1/cgroup.procs" && shift && exec "$@"' _ "$scope" \
        setpriv --reuid="$WL_UID" --regid="$WL_GID" --init-groups env -i "${WL_ENV[@]}" "$@" \
        >"$TMP/$name.log" 2>&1 &
    WL_PIDS+=($!)
    printf -v "PID_$name" '%s' "$!"
}

# wl_start_session_bus: the session's own dbus-daemon; services it starts (the portals) get the
# environment set so far, so set WAYLAND_DISPLAY and XDG_CURRENT_DESKTOP first.
wl_start_session_bus() {
    wl_spawn dbus dbus-daemon --session --nofork --nopidfile \
        --address="unix:path=$TMP/runtime/bus"
    e2e_wait 20 "the session bus" test -S "$TMP/runtime/bus"
}

# wl_bus_pids: the PIDs of every client of the session's bus.
wl_bus_pids() {
    local name
    local call=(timeout 5 setpriv --reuid="$WL_UID" --regid="$WL_GID" --init-groups env -i
        "${WL_ENV[@]}" dbus-send --session --print-reply --dest=org.freedesktop.DBus
        /org/freedesktop/DBus)
    for name in $("${call[@]}" org.freedesktop.DBus.ListNames 2>/dev/null |
        grep -o '":[0-9.]*"' | tr -d '"'); do
        "${call[@]}" org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
            awk '/uint32/ {print $2}' || true
    done
}

wl_cleanup() {
    local status=$?
    set +e # everything below runs, whatever fails
    local pid
    # The compositor's helpers (Xwayland) are its children; the services our session bus started
    # (the portals) are not, but the bus knows their PIDs.
    for pid in "${WL_PIDS[@]}"; do
        WL_PIDS+=($(pgrep -P "$pid" 2>/dev/null || true))
    done
    [[ -S $TMP/runtime/bus ]] && WL_PIDS+=($(wl_bus_pids))
    e2e_stop_processes "${WL_PIDS[@]}"
    local cgroup
    for cgroup in "${WL_CGROUPS[@]}"; do
        rmdir "$cgroup" 2>/dev/null || true
    done
    cp "$TMP"/*.log "$ARTIFACTS"/ 2>/dev/null || true
    ((status == 0 || status == 77)) || e2e_dump_logs "$TMP"
    rm -rf "$TMP"
    exit "$status"
}
