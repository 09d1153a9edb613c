// The benchmark user record from @faker-js/faker, streamed to standard output.
// Usage: node faker_js.mjs ROWS csv|json SEED
import { writeRecords } from './write_records.mjs';
// The package's per-locale entry point loads English only (the root one loads every locale).
import { faker } from '@faker-js/faker/locale/en';

const [rows, format, seed] = [Number(process.argv[2]), process.argv[3], Number(process.argv[4])];
const FROM = '2020-01-01T00:00:00.000Z';
const TO = '2029-12-31T23:59:59.999Z';

faker.seed(seed);

function record() {
  return {
    id: faker.string.uuid(),
    full_name: faker.person.fullName(),
    email: faker.internet.email(),
    company: faker.company.name(),
    active: faker.datatype.boolean(),
    created_at: faker.date.between({ from: FROM, to: TO }).toISOString().slice(0, 10),
  };
}

await writeRecords(rows, format, record);
