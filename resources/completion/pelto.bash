# bash completion for pelto
_pelto() {
    local cur prev words cword
    _init_completion || return

    local commands="gen batch inspect providers palette open help"
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${words[1]}
    case $prev in
    --locale)
        COMPREPLY=($(compgen -W "en-US tr-TR de-DE" -- "$cur"))
        return
        ;;
    --format | -f)
        COMPREPLY=($(compgen -W "json csv sql typescript" -- "$cur"))
        return
        ;;
    --output | -o)
        _filedir
        return
        ;;
    -n | --count | --rows | --seed | --row | --field | --unique | --nullable | --set)
        return
        ;;
    esac

    case $command in
    gen)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "-n --count --seed --row --field --locale --help" -- "$cur"))
        else
            # Built-in text ids; display names and custom UUIDs work too.
            local ids
            ids=$(pelto providers --json 2>/dev/null | sed -n 's/^ *"id": "\(.*\)",$/\1/p')
            COMPREPLY=($(compgen -W "fullName firstName lastName email phoneNumber streetAddress city country postalCode companyName url imageURL domain uuid dateISO integer price iban boolean status role planTier shortSentence paragraph $ids" -- "$cur"))
        fi
        ;;
    batch)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--rows --format --seed --locale --set --unique --nullable --output --strict --help" -- "$cur"))
        else
            _filedir
        fi
        ;;
    inspect)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--json --help" -- "$cur"))
        else
            _filedir
        fi
        ;;
    providers)
        COMPREPLY=($(compgen -W "--json --samples --help" -- "$cur"))
        ;;
    open)
        ((cword == 2)) && COMPREPLY=($(compgen -W "quick batch" -- "$cur"))
        ;;
    help)
        ((cword == 2)) && COMPREPLY=($(compgen -W "gen batch inspect providers palette open" -- "$cur"))
        ;;
    esac
} &&
    complete -F _pelto pelto
