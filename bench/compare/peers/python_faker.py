"""The benchmark user record from Python Faker (Debian's python3-fake-factory), streamed.

Usage: python3 python_faker.py ROWS csv|json SEED
"""
import csv
import datetime
import json
import sys

from faker import Faker

FIELDS = ("id", "full_name", "email", "company", "active", "created_at")
FROM = datetime.date(2020, 1, 1)
TO = datetime.date(2029, 12, 31)


def main():
    rows, fmt, seed = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    fake = Faker("en_US")
    fake.seed(seed)
    out = sys.stdout

    def record():
        return (
            fake.uuid4(),
            fake.name(),
            fake.email(),
            fake.company(),
            fake.boolean(),
            fake.date_between_dates(FROM, TO).isoformat(),
        )

    if fmt == "csv":
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(FIELDS)
        for _ in range(rows):
            r = record()
            writer.writerow((r[0], r[1], r[2], r[3], "true" if r[4] else "false", r[5]))
    else:
        out.write("[\n")
        for i in range(rows):
            if i:
                out.write(",\n")
            out.write(json.dumps(dict(zip(FIELDS, record())), ensure_ascii=False))
        out.write("\n]\n" if rows else "]\n")
    out.flush()


if __name__ == "__main__":
    try:
        main()
    except BrokenPipeError:
        sys.exit(0)
