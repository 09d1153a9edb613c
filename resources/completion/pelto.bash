# bash completion for pelto
_pelto() {
    local cur prev words cword
    _init_completion || return

    local commands="gen batch inspect providers recipes palette open quit doctor help"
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
        COMPREPLY=($(compgen -W "json csv sql typescript ts jsonl" -- "$cur"))
        return
        ;;
    --table)
        # The tables and types of the source named before it.
        local i source=
        for ((i = 2; i < cword - 1; i++)); do
            [[ ${words[i]} != -* && ${words[i - 1]} != -* ]] && source=${words[i]}
        done
        [[ -n $source ]] && COMPREPLY=($(compgen -W "$(pelto inspect "$source" --json 2>/dev/null |
            sed -n '/^  "declarations"/,$ s/^      "name": "\(.*\)",$/\1/p')" -- "$cur"))
        return
        ;;
    --recipe)
        # Recipe ids: names may hold spaces.
        COMPREPLY=($(compgen -W "$(pelto recipes --json 2>/dev/null |
            sed -n 's/^    "id" : "\(.*\)",$/\1/p')" -- "$cur"))
        return
        ;;
    --output | -o)
        _filedir
        return
        ;;
    -n | --count | --rows | --seed | --row | --field | --unique | --nullable | --set | --first-row | --shard)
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
            COMPREPLY=($(compgen -W "fullName firstName lastName email phoneNumber streetAddress city country postalCode companyName url imageURL domain uuid dateISO integer price iban boolean status role planTier shortSentence paragraph username gender title birthDate age hireDate femaleFirstName maleFirstName ssn germanTaxID turkishIdentityNumber nationalID streetName buildingNumber region regionCode latitude longitude timeZone fullAddress mobileNumber phoneE164 phoneNational ipv4 ipv6 macAddress password hexColor port httpMethod httpStatus mimeType userAgent semver commitHash bic creditCardNumber cardCVV cardExpiry ean13 isbn13 sku quantity rating percentage decimal time unixTimestamp pastDate futureDate duration startDate endDate issueDate dueDate validFrom validTo createdAt updatedAt deletedAt jobTitle department productName productCategory word words sentence text slug fileName hostname countryCode countryCodeAlpha3 worldCountry currencyCode currencyName currencySymbol languageCode language month weekday dateTime $ids" -- "$cur"))
        fi
        ;;
    batch)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--rows --format --seed --locale --table --recipe --set --unique --nullable --output --strict --first-row --shard --no-header --all-tables --dialect --rows-per-insert --help" -- "$cur"))
        else
            _filedir
        fi
        ;;
    inspect)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--json --table --help" -- "$cur"))
        else
            _filedir
        fi
        ;;
    recipes)
        COMPREPLY=($(compgen -W "--json --help" -- "$cur"))
        ;;
    providers)
        COMPREPLY=($(compgen -W "--json --samples --help" -- "$cur"))
        ;;
    open)
        ((cword == 2)) && COMPREPLY=($(compgen -W "quick batch" -- "$cur"))
        ;;
    help)
        ((cword == 2)) && COMPREPLY=($(compgen -W "gen batch inspect providers recipes palette open quit doctor" -- "$cur"))
        ;;
    esac
} &&
    complete -F _pelto pelto
