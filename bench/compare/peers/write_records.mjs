// Streams benchmark records to standard output as CSV with a header or as a JSON array, in
// 64 KiB writes that wait for `drain`; shared by the Node.js peers.
import { once } from 'node:events';

const CHUNK = 64 * 1024;
const needsQuotes = /[",\r\n]/;

function csvField(value) {
  const text = String(value);
  return needsQuotes.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

function csvLine(r) {
  return `${r.id},${csvField(r.full_name)},${csvField(r.email)},${csvField(r.company)},${r.active},${r.created_at}\n`;
}

export async function writeRecords(rows, format, record) {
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
}
