#!/usr/bin/env bash
# The bash completion offers commands, provider ids and option values.
set -euo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
PATH="$(dirname "$2"):$PATH"

complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _pelto
    echo "${COMPREPLY[*]}"
}

expect() {
    local got
    got=$(complete_words "${@:2}")
    if [[ " $got " != *" $1 "* ]]; then
        echo "completing '${*:2}' gave '$got', expected it to contain '$1'" >&2
        exit 1
    fi
}

expect batch pelto ba
expect phoneNumber pelto gen pho
expect tr-TR pelto gen email --locale t
expect typescript pelto batch x.sql --format t
expect --strict pelto batch x.sql --st
expect quick pelto open q
echo "completion ok"
