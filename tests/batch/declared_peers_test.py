#!/usr/bin/python3
"""Records made from real-shaped sources, checked by the programs that would receive them.

- JSON Schema: every record validates (Debian's python3-jsonschema, Draft 7, formats checked;
  date-time, which that package checks only with an extra module, checked here).
- An API response sample: every field of every record keeps the sample's JSON type, nested
  objects and arrays included.
- TypeScript: the generated records are assignable to the user's own interface (tsc --strict).
- SQLite: every generated row loads into the table made from the same DDL, CHECKs included.

Usage: declared_peers_test.py PELTO FIXTURES
"""

import datetime
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

PELTO, FIXTURES = sys.argv[1], sys.argv[2]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def batch(source, *options):
    result = subprocess.run([PELTO, "batch", os.path.join(FIXTURES, source), "--seed", "7", *options],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise SystemExit(f"pelto batch {source} {' '.join(options)} failed: {result.stderr}")
    return result.stdout


def json_schema():
    schema = json.load(open(os.path.join(FIXTURES, "order.schema.json"), encoding="utf-8"))
    checker = jsonschema.FormatChecker()

    @checker.checks("date-time", raises=ValueError)
    def date_time(text):  # RFC 3339: a date, "T", a time and an offset
        if not isinstance(text, str):
            return True
        parsed = datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
        return "T" in text.upper() and parsed.tzinfo is not None

    validator = jsonschema.Draft7Validator(schema, format_checker=checker)
    records = json.loads(batch("order.schema.json", "--rows", "1000", "--format", "json"))
    check(len(records) == 1000, f"JSON Schema: {len(records)} records")
    invalid = 0
    for index, record in enumerate(records):
        errors = list(validator.iter_errors(record))
        if errors:
            invalid += 1
            if invalid <= 5:
                check(False, f"JSON Schema record {index}: {errors[0].message} at "
                             f"{list(errors[0].absolute_path)}")
    check(invalid == 0, f"JSON Schema: {invalid} of {len(records)} records invalid")


def json_type(value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "boolean"
    if isinstance(value, int):
        return "integer"
    if isinstance(value, float):
        return "number"
    return {str: "string", list: "array", dict: "object"}[type(value)]


def same_types(sample, value, path):
    kind, made = json_type(sample), json_type(value)
    if kind == "null":
        return  # the sample says nothing of the type
    if kind == "number" and made == "integer":
        made = "number"
    if not check(made == kind, f"API sample {path}: {made} where the sample has {kind}"):
        return
    if kind == "object":
        check(set(value) == set(sample), f"API sample {path}: keys {sorted(value)}")
        for key in sample:
            if key in value:
                same_types(sample[key], value[key], f"{path}.{key}")
    elif kind == "array" and sample:
        for element in value:
            same_types(sample[0], element, f"{path}[]")


def api_sample():
    sample = json.load(open(os.path.join(FIXTURES, "repository.sample.json"), encoding="utf-8"))
    for line in batch("repository.sample.json", "--rows", "200", "--format", "jsonl").splitlines():
        same_types(sample, json.loads(line), "$")
        if len(failures) > 10:
            return


def typescript():
    with tempfile.TemporaryDirectory() as folder:
        module = batch("shop.ts", "--table", "Customer", "--rows", "50", "--format", "ts")
        with open(os.path.join(folder, "made.ts"), "w", encoding="utf-8") as out:
            out.write(module)
        with open(os.path.join(FIXTURES, "shop.ts"), encoding="utf-8") as source:
            shop = source.read()
        with open(os.path.join(folder, "shop.ts"), "w", encoding="utf-8") as out:
            out.write(shop)
        with open(os.path.join(folder, "check.ts"), "w", encoding="utf-8") as out:
            out.write('import type { Customer } from "./shop";\n'
                      'import { customers, createCustomer } from "./made";\n'
                      "const all: Customer[] = customers;\n"
                      "const one: Customer = createCustomer();\n"
                      "export { all, one };\n")
        result = subprocess.run(["tsc", "--strict", "--noEmit", "--target", "es2020",
                                 os.path.join(folder, "check.ts")],
                                capture_output=True, text=True, check=False)
        check(result.returncode == 0, "TypeScript: records not assignable to Customer:\n"
                                      + result.stdout[:2000])


def sqlite():
    with tempfile.TemporaryDirectory() as folder:
        ddl = open(os.path.join(FIXTURES, "inventory.sqlite.sql"), encoding="utf-8").read()
        inserts = batch("inventory.sqlite.sql", "--rows", "1000", "--format", "sql")
        script = os.path.join(folder, "load.sql")
        with open(script, "w", encoding="utf-8") as out:
            out.write(".bail on\n" + ddl + "\nBEGIN;\n" + inserts + "COMMIT;\n"
                      "SELECT count(*) FROM items;\n")
        result = subprocess.run(["sqlite3", os.path.join(folder, "db.sqlite")],
                                stdin=open(script, encoding="utf-8"),
                                capture_output=True, text=True, check=False)
        check(result.returncode == 0 and result.stdout.strip() == "1000",
              f"SQLite: {result.stdout.strip()} rows, {result.stderr[:500]}")


for part in (json_schema, api_sample, typescript, sqlite):
    before = len(failures)
    part()
    print(f"{part.__name__}: {'ok' if len(failures) == before else 'FAILED'}")
for failure in failures[:20]:
    print(failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
