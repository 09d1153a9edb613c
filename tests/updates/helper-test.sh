#!/usr/bin/env bash
# pelto-update-helper (its test build, which takes keys and programs from here) as root: only a
# package signed by a trusted key, named pelto and newer than the installed one reaches apt-get,
# as a private copy, and the copy is gone afterwards.
# usage: helper-test.sh HELPER MAKE_APPCAST
set -euo pipefail
helper=$1
make_appcast=$2
if [[ $(id -u) -ne 0 ]]; then
    echo "needs root (the helper refuses to run otherwise)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

openssl genpkey -algorithm ed25519 -out trusted.pem
openssl genpkey -algorithm ed25519 -out foreign.pem
export PELTO_UPDATE_HELPER_TEST_KEYS=$("$make_appcast" --public-key trusted.pem)

package() { # NAME VERSION
    mkdir -p "pkg-$1-$2/DEBIAN"
    printf 'Package: %s\nVersion: %s\nArchitecture: all\nMaintainer: T <t@example.com>\nDescription: test\n' \
        "$1" "$2" >"pkg-$1-$2/DEBIAN/control"
    dpkg-deb --root-owner-group --build "pkg-$1-$2" "$1_$2.deb" >/dev/null
}
sign() { # KEY FILE
    openssl pkeyutl -sign -rawin -inkey "$1" -in "$2" | base64 -w0
}
package pelto 0.3.0-1
package notpelto 0.3.0-1

# The fake apt-get keeps a copy of what it was given; the fake dpkg-query says what is installed.
cat >fake-apt <<FAKE
#!/bin/sh
echo "\$@" >"$work/apt-args"
cp "\$4" "$work/applied.deb"
FAKE
cat >fake-dpkg-query <<FAKE
#!/bin/sh
[ -s "$work/installed" ] || exit 1
cat "$work/installed"
FAKE
chmod +x fake-apt fake-dpkg-query
export PELTO_UPDATE_HELPER_TEST_APT=$work/fake-apt
export PELTO_UPDATE_HELPER_TEST_DPKG_QUERY=$work/fake-dpkg-query

failures=0
expect() { # NAME STATUS [INSTALLED] -- ARGS
    local name=$1 expected=$2 installed=$3
    shift 4
    rm -f apt-args applied.deb
    printf '%s' "$installed" >installed
    set +e
    timeout 10 "$helper" "$@" 2>"stderr-$name"
    local status=$?
    set -e
    if [[ $status -ne $expected ]]; then
        echo "FAIL $name: status $status, expected $expected ($(cat "stderr-$name"))"
        failures=$((failures + 1))
    elif [[ $expected -ne 0 && -e apt-args ]]; then
        echo "FAIL $name: apt-get was called"
        failures=$((failures + 1))
    else
        echo "ok   $name: $status $(cat "stderr-$name")"
    fi
}

good=$(sign trusted.pem pelto_0.3.0-1.deb)
replacement=A
[[ ${good:10:1} != A ]] || replacement=B
flipped=${good:0:10}$replacement${good:11}
ln -s pelto_0.3.0-1.deb link.deb
mkfifo fifo.deb

expect good 0 "" -- pelto_0.3.0-1.deb "$good"
if ! cmp -s applied.deb pelto_0.3.0-1.deb; then
    echo "FAIL good: apt-get did not get the package"
    failures=$((failures + 1))
fi
read -r -a args <apt-args
if [[ ${args[0]} != install || ${args[3]} != /tmp/pelto-update.*/pelto.deb || -e ${args[3]} ]]; then
    echo "FAIL good: apt-get arguments $(cat apt-args), or the private copy is left behind"
    failures=$((failures + 1))
fi
expect newer-than-installed 0 "0.2.0-9" -- pelto_0.3.0-1.deb "$good"
expect flipped-signature 4 "" -- pelto_0.3.0-1.deb "$flipped"
expect foreign-key 4 "" -- pelto_0.3.0-1.deb "$(sign foreign.pem pelto_0.3.0-1.deb)"
expect truncated-signature 4 "" -- pelto_0.3.0-1.deb "${good:0:40}"
expect empty-signature 4 "" -- pelto_0.3.0-1.deb ""
expect other-package 5 "" -- notpelto_0.3.0-1.deb "$(sign trusted.pem notpelto_0.3.0-1.deb)"
expect same-as-installed 5 "0.3.0-1" -- pelto_0.3.0-1.deb "$good"
expect older-than-installed 5 "1:0.1" -- pelto_0.3.0-1.deb "$good"
expect symbolic-link 3 "" -- link.deb "$good"
expect missing-file 3 "" -- missing.deb "$good"
expect fifo-without-writer 3 "" -- fifo.deb "$good"
expect character-device 3 "" -- /dev/zero "$good"
expect no-signature-argument 2 "" -- pelto_0.3.0-1.deb
PELTO_UPDATE_HELPER_TEST_KEYS="" expect no-trusted-key 4 "" -- pelto_0.3.0-1.deb "$good"

echo "$failures failed"
((failures == 0))
