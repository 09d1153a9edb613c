# The wlroots backends (data-control clipboard, virtual keyboard, sway's focused window) tested
# against real peers in a headless sway session.
# Usage: wlr-backends.sh <test program> <Qt text field program>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/sway.sh"
for peer in wl-copy wl-paste foot wtype; do
    command -v "$peer" >/dev/null || { echo "$peer is missing (scripts/bootstrap installs it)" >&2; exit 1; }
done
sway_start
as_test_user env PELTO_WAYLAND_WORK="$SWAY_DIR/work" PELTO_TEXT_TARGET="$2" "$1"
