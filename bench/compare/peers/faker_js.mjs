// The benchmark user record from @faker-js/faker, streamed to standard output.
// Usage: node faker_js.mjs ROWS csv|json SEED
import { once } from 'node:events';
// The package's per-locale entry point loads English only (the root one loads every locale).
import { faker } from '@faker-js/faker/locale/en';

const [rows, format, seed] = [Number(process.argv[2]), process.argv[3], Number(process.argv[4])];
const CHUNK = 64 * 1024;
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

const needsQuotes = /[",\r\n]/;
function csvField(value) {
  const text = String(value);
  return needsQuotes.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

function csvLine(r) {
  return `${r.id},${csvField(r.full_name)},${csvField(r.email)},${csvField(r.company)},${r.active},${r.created_at}\n`;
}

const out = process.stdout;
out.on('error', (error) => process.exit(error.code === 'EPIPE' ? 0 : 1));

let buffer = format === 'csv' ? 'id,full_name,email,company,active,created_at\n' : '[\n';
for (let i = 0; i < rows; i++) {
  if (format === 'csv') {
    buffer += csvLine(record());
  } else {
    buffer += (i === 0 ? '' : ',\n') + JSON.stringify(record());
  }
  if (buffer.length >= CHUNK) {
    if (!out.write(buffer)) await once(out, 'drain');
    buffer = '';
  }
}
if (format === 'json') buffer += rows === 0 ? ']\n' : '\n]\n';
out.write(buffer);
