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
expect --shard pelto batch x.sql --sh
expect jsonl pelto batch x.sql -f j
expect quick pelto open q
expect recipes pelto rec
expect --table pelto batch x.sql --ta
expect --recipe pelto batch --rec
expect ts pelto batch x.sql -f t
expect Order pelto batch "$(dirname "$0")/fixtures/models.ts" --table O
expect public.order_items pelto inspect "$(dirname "$0")/fixtures/shop.pg.sql" --table public.o

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/Pelto"
printf '%s' '[{"contract":{"fieldRules":[],"seed":1},"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","name":"Users Dataset Contract","outputFormat":"CSV","providerIDsByField":{"id":"10000000-0000-4000-8000-00000000000C"},"rowCount":5,"sourceText":"{}","updatedAt":"2026-12-13T09:30:00Z"}]' \
    >"$data/Pelto/batch_recipes.json"
XDG_DATA_HOME=$data expect 3F2504E0-4F89-11D3-9A0C-0305E82C3301 pelto batch --recipe ""
got=$(XDG_DATA_HOME=$data complete_words pelto batch --recipe "")
[[ $got != *10000000-* ]] || { echo "--recipe offered a provider id: $got" >&2; exit 1; }
echo "completion ok"
