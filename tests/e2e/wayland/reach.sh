# shellcheck shell=bash
# Compositors and their clients run as an unprivileged user, who may not be able to reach a build
# tree under a private folder (a clone in /root). wl_stage copies what that user cannot reach.

# wl_can_run USER PATH: USER can read PATH and every folder above it.
wl_can_run() {
    setpriv --reuid="$1" --regid="$(id -g "$1")" --init-groups test -r "$2" 2>/dev/null
}

# wl_stage USER DIR VAR…: for each variable naming a program USER cannot reach, copies the program
# into DIR (with pelto-desktop beside pelto, which starts it) and points the variable there; the
# same for the folder in PELTO_RESOURCE_DIR.
wl_stage() {
    local user=$1 dir=$2 name path
    shift 2
    mkdir -p "$dir"
    chmod 755 "$dir"
    for name in "$@"; do
        path=${!name:-}
        [[ -n $path ]] && ! wl_can_run "$user" "$path" || continue
        cp "$path" "$dir/"
        if [[ ${path##*/} == pelto && -e ${path%/*}/pelto-desktop ]]; then
            cp "${path%/*}/pelto-desktop" "$dir/"
        fi
        printf -v "$name" '%s' "$dir/${path##*/}"
    done
    if [[ -n ${PELTO_RESOURCE_DIR:-} ]] && ! wl_can_run "$user" "$PELTO_RESOURCE_DIR/."; then
        cp -r "$PELTO_RESOURCE_DIR" "$dir/resources"
        export PELTO_RESOURCE_DIR="$dir/resources"
    fi
    chmod -R a+rX "$dir"
}
