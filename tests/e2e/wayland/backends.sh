#!/usr/bin/env bash
# The Wayland backends tested against real peers in a headless compositor session.
# Usage: backends.sh sway|kwin <test program> <Qt text field program>
set -euo pipefail
compositor=$1 program=$2 text_target=$3
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/e2e/wayland/kwin.sh
source "$here/kwin.sh"
for peer in wl-copy wl-paste foot wayland-info; do
    command -v "$peer" >/dev/null || { echo "$peer is missing (scripts/bootstrap installs it)" >&2; exit 1; }
done
case $compositor in
sway) sway_start ;;
kwin) kwin_start "$program" ;;
*) echo "unknown compositor $compositor" >&2; exit 64 ;;
esac
as_test_user env PELTO_WAYLAND_COMPOSITOR="$compositor" PELTO_WAYLAND_WORK="$SWAY_DIR/work" \
    PELTO_TEXT_TARGET="$text_target" "$program"
