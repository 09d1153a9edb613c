#!/usr/bin/env bash
# Every command and option that `pelto --help` and `pelto COMMAND --help` name is in the manual
# page, as it renders.
# usage: manpage-test.sh PELTO MANPAGE
set -euo pipefail
pelto=$1
manpage=$2

rendered=$(MANWIDTH=1000 man -l "$manpage" 2>/dev/null | col -b)
missing=0
expect() {
    if ! grep -qF -- "$1" <<<"$rendered"; then
        echo "the manual page lacks \"$1\" ($2)" >&2
        missing=1
    fi
}

overview=$("$pelto" --help)
# Commands: the word after "pelto" on each usage line.
for command in $(sed -n 's/^  pelto \([a-z][a-z]*\).*/\1/p' <<<"$overview" | sort -u); do
    expect "pelto $command" "pelto --help"
done
for topic in "" gen batch inspect providers recipes open palette; do
    text=$("$pelto" ${topic:+$topic} --help)
    for option in $(grep -oE '(^|[[ ,|])--?[a-zA-Z][a-zA-Z-]*' <<<"$text" | sed 's/^[[ ,|]//' | sort -u); do
        expect "$option" "pelto $topic --help"
    done
done
if ((missing)); then
    exit 1
fi
echo "manual page covers every command and option"
