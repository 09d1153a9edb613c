// The benchmark user record from @ngneat/falso, streamed to standard output.
// Usage: node falso.mjs ROWS csv|json SEED
import { writeRecords } from './write_records.mjs';
import {
  seed as seedFalso,
  randUuid,
  randFullName,
  randEmail,
  randCompanyName,
  randBoolean,
  randBetweenDate,
} from '@ngneat/falso';

const [rows, format, seed] = [Number(process.argv[2]), process.argv[3], process.argv[4]];
const FROM = new Date('2020-01-01T00:00:00.000Z');
const TO = new Date('2029-12-31T23:59:59.999Z');

seedFalso(seed);

function record() {
  return {
    id: randUuid(),
    full_name: randFullName(),
    email: randEmail(),
    company: randCompanyName(),
    active: randBoolean(),
    created_at: randBetweenDate({ from: FROM, to: TO }).toISOString().slice(0, 10),
  };
}

await writeRecords(rows, format, record);
