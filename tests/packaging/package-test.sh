#!/usr/bin/env bash
# Builds the Debian package as `make package` does (the package preset: a Release build, so
# the compiler's -O3 warnings are errors there too) and checks it as a user's machine would meet
# it: lintian without errors, valid desktop entry and AppStream metadata, the dependencies, and
# the installed programs run from an unrelated folder, finding their data and the desktop app
# relative to themselves.
# usage: package-test.sh SOURCE_DIR   (PELTO_PACKAGE_JOBS: parallel compile jobs, default 2)
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

started=$SECONDS
(cd "$source" && cmake --preset package && cmake --build --preset package -j "${PELTO_PACKAGE_JOBS:-2}") \
    >"$work/build.log" 2>&1 || { tail -n 100 "$work/build.log"; echo "FAIL: the package preset does not build" >&2; exit 1; }
echo "package preset built in $((SECONDS - started)) s"
build=$source/build/package

cd "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/pelto_*.deb)
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes)"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# lintian: no errors (warnings are printed for the record).
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

dpkg-deb -f "$deb" Recommends | grep -q pkexec || fail "Recommends lacks pkexec"
# ICU and the C++ library are inside /usr/bin/pelto: the package names their sources.
built_using=$(dpkg-deb -f "$deb" Built-Using)
echo "Built-Using: $built_using"
for source_package in icu gcc-; do
    grep -q "$source_package" <<<"$built_using" || fail "Built-Using lacks $source_package"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in xdg-utils libqt6core6 libicu qml6-module-qtquick-controls qml6-module-qtqml-models \
    qt6-wayland libqt6svg6 libc6; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/pelto usr/libexec/pelto/pelto-desktop usr/share/pelto/MockData/providers.manifest.json \
    usr/share/applications/pelto.desktop usr/share/applications/pelto-desktop.desktop \
    usr/share/metainfo/works.qrv.Pelto.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/pelto.svg usr/share/icons/hicolor/256x256/apps/pelto.png \
    usr/share/icons/hicolor/16x16/apps/pelto.png usr/share/man/man1/pelto.1.gz \
    usr/share/bash-completion/completions/pelto usr/share/doc/pelto/copyright \
    usr/libexec/pelto/pelto-update-helper usr/share/polkit-1/actions/works.qrv.pelto.update.policy; do
    [[ -e $root/$file ]] || fail "the package lacks /$file"
done

# Hardening, as hardening-check reads it: position-independent, relocations read-only and bound
# at start (relro, now), the stack protector and fortified libc calls.
for program in usr/bin/pelto usr/libexec/pelto/pelto-desktop usr/libexec/pelto/pelto-update-helper; do
    elf=$root/$program
    readelf -hW "$elf" | grep -q 'Type: *DYN' || fail "/$program is not position-independent"
    readelf -lW "$elf" | grep -q GNU_RELRO || fail "/$program has no read-only relocations"
    readelf -dW "$elf" | grep -qE '\(FLAGS(_1)?\).*NOW' || fail "/$program is not bound at start (-z now)"
    symbols=$(readelf --dyn-syms -W "$elf")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "/$program has no stack protector"
    grep -qE ' __[a-z0-9_]+_chk' <<<"$symbols" || fail "/$program calls no fortified function"
done

# No source or build folder in a release binary: nothing outside the installed tree is read.
for program in usr/bin/pelto usr/libexec/pelto/pelto-desktop usr/libexec/pelto/pelto-update-helper; do
    if strings "$root/$program" | grep -qF -e "$source" -e "$build"; then
        fail "/$program names the source or build folder: $(strings "$root/$program" | grep -F -e "$source" -e "$build" | head -3)"
    fi
done

desktop-file-validate "$root/usr/share/applications/pelto.desktop" || fail "desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/pelto-desktop.desktop" ||
    fail "desktop-file-validate of the hidden entry"
grep -qx 'Exec=/usr/libexec/pelto/pelto-desktop' "$root/usr/share/applications/pelto-desktop.desktop" ||
    fail "the hidden entry does not name /usr/libexec/pelto/pelto-desktop, so KWin offers no fake input"
appstreamcli validate --no-net "$root/usr/share/metainfo/works.qrv.Pelto.metainfo.xml" ||
    fail "appstreamcli validate"

# The installed programs, run from an unrelated folder with a clean environment.
mkdir -p "$work/elsewhere" "$work/home"
cd "$work/elsewhere"
run() {
    env -i HOME="$work/home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/home" "$@"
}
[[ $(run "$root/usr/bin/pelto" gen integer --seed 42) == 759 ]] || fail "pelto gen integer --seed 42"
run "$root/usr/bin/pelto" --help | grep -q '^Usage:' || fail "pelto --help"
MANWIDTH=80 man -l "$root/usr/share/man/man1/pelto.1.gz" 2>&1 | grep -q 'pelto - realistic fake data' ||
    fail "man -l pelto.1.gz"

# The data comes from the installed /usr/share/pelto, not from the source tree: a changed data
# set changes the values.
printf '{"values": ["installed-status"]}\n' >"$root/usr/share/pelto/MockData/statuses.json"
[[ $(run "$root/usr/bin/pelto" gen status) == installed-status ]] ||
    fail "pelto does not read its data from the installed tree"

# `pelto` alone starts the desktop app from ../libexec/pelto.
set +e
run QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/pelto" >"$work/app.log" 2>&1
set -e
if grep -q 'cannot start the desktop app' "$work/app.log"; then
    cat "$work/app.log"
    fail "pelto does not find /usr/libexec/pelto/pelto-desktop"
fi
echo "package checks passed"
