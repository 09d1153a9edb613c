"""Checks identifiers that Pelto generated with independent validators.

Reads lines "KIND<TAB>REGION<TAB>VALUE" from the file named by the first argument and prints
one line per value that its validator refuses; exits with 1 when there is any.
"""
import json
import re
import sys

import phonenumbers
from stdnum import bic, ean, iban, isbn, luhn
from stdnum.de import idnr
from stdnum.tr import tckimlik
from stdnum.us import ssn

with open('/usr/share/iso-codes/json/iso_3166-2.json', encoding='utf-8') as f:
    SUBDIVISIONS = {entry['code'] for entry in json.load(f)['3166-2']}
with open('/usr/share/iso-codes/json/iso_3166-1.json', encoding='utf-8') as f:
    COUNTRIES = json.load(f)['3166-1']
ALPHA2 = {c['alpha_2'] for c in COUNTRIES}
ALPHA3 = {c['alpha_3'] for c in COUNTRIES}
with open('/usr/share/iso-codes/json/iso_4217.json', encoding='utf-8') as f:
    CURRENCIES = {c['alpha_3'] for c in json.load(f)['4217']}
with open('/usr/share/iso-codes/json/iso_639-2.json', encoding='utf-8') as f:
    LANGUAGES = {c['alpha_2'] for c in json.load(f)['639-2'] if 'alpha_2' in c}

SSN_FORM = re.compile(r'^(\d{3})-(\d{2})-(\d{4})$')


def phone(region, value):
    number = phonenumbers.parse(value, region)
    return (phonenumbers.is_valid_number(number)
            and phonenumbers.region_code_for_number(number) == region)


def never_issued_ssn(value):
    match = SSN_FORM.match(value)
    if not match:
        return False
    area, group, serial = match.groups()
    # Areas 000, 666 and 900-999 are never issued; groups 00 and serials 0000 neither.
    outside = area in ('000', '666') or area >= '900' or group == '00' or serial == '0000'
    return outside and not ssn.is_valid(value)


CHECKS = {
    'phone': phone,
    'iban': lambda region, value: iban.is_valid(value) and value.startswith(region),
    'card': lambda region, value: luhn.is_valid(value) and len(value) in (15, 16),
    'ean': lambda region, value: ean.is_valid(value) and len(value) == 13,
    'isbn': lambda region, value: isbn.is_valid(value) and len(value) == 13,
    'bic': lambda region, value: bic.is_valid(value) and value[4:6] == region,
    'deTaxID': lambda region, value: idnr.is_valid(value),
    'trIdentity': lambda region, value: tckimlik.is_valid(value),
    'ssn': lambda region, value: never_issued_ssn(value),
    'subdivision': lambda region, value: f'{region}-{value}' in SUBDIVISIONS,
    'alpha2': lambda region, value: value in ALPHA2,
    'alpha3': lambda region, value: value in ALPHA3,
    'currency': lambda region, value: value in CURRENCIES,
    'language': lambda region, value: value in LANGUAGES,
}

refused = 0
counts = {}
with open(sys.argv[1], encoding='utf-8') as lines:
    for line in lines:
        kind, region, value = line.rstrip('\n').split('\t')
        counts[kind] = counts.get(kind, 0) + 1
        try:
            ok = CHECKS[kind](region, value)
        except Exception as error:  # a value the validator cannot even read
            ok = False
            value += f' ({error})'
        if not ok:
            refused += 1
            if refused <= 20:
                print(f'{kind} {region}: {value}')
print(' '.join(f'{kind}={count}' for kind, count in sorted(counts.items())))
sys.exit(1 if refused else 0)
