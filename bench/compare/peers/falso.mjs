// The benchmark user record from @ngneat/falso, streamed to standard output.
// Usage: node falso.mjs ROWS csv|json SEED
import { once } from 'node:events';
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
const CHUNK = 64 * 1024;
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
