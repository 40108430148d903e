// Reads the mails the server wrote to its outbox folder (no SMTP server in tests).
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

function decodeQuotedPrintable(text: string): string {
  const bytes = text.replace(/=\r?\n/g, '').replace(/=([0-9A-Fa-f]{2})/g, (_m, hex: string) => String.fromCharCode(parseInt(hex, 16)));
  return Buffer.from(bytes, 'latin1').toString('utf8');
}

function decodeBase64Blocks(text: string): string {
  return (text.match(/(?:^[A-Za-z0-9+/=]{20,}\r?\n)+/gm) ?? []).map((block) => Buffer.from(block.replace(/\s/g, ''), 'base64').toString('utf8')).join('\n');
}

/** Every mail in the outbox addressed to `to`, newest last, as decoded text. */
export function mailsTo(dataDir: string, to: string): string[] {
  const outbox = join(dataDir, 'outbox');
  let files: string[];
  try {
    files = readdirSync(outbox).filter((f) => f.endsWith('.eml'));
  } catch {
    return [];
  }
  return files
    .map((f) => join(outbox, f))
    .sort((a, b) => statSync(a).mtimeMs - statSync(b).mtimeMs)
    .map((path) => readFileSync(path, 'utf8'))
    .filter((raw) => raw.toLowerCase().includes(to.toLowerCase()))
    .map((raw) => `${raw}\n${decodeQuotedPrintable(raw)}\n${decodeBase64Blocks(raw)}`);
}

/** The first link in `mail` that `accept` takes, with HTML entities undone. */
export function linkIn(mail: string, accept: (url: string) => boolean): string | null {
  for (const match of mail.matchAll(/https?:\/\/[^\s"'<>]+/g)) {
    const url = match[0].replace(/&amp;/g, '&');
    if (accept(url)) return url;
  }
  return null;
}
