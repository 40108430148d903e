// Outgoing mail through SMTP: credentials go only over TLS. A stand-in SMTP server that offers no
// TLS must never see the password, unless the operator allows plain text.
import { createServer, type Server } from 'node:net';
import type { AddressInfo } from 'node:net';
import { randomUUID } from 'node:crypto';
import { afterAll, describe, expect, it } from 'vitest';
import { useBackend } from './fixture';

const received: string[] = [];
const smtp: Server = createServer((socket) => {
  let data = false;
  let credentials = false;
  socket.write('220 fake.smtp ESMTP\r\n');
  socket.on('data', (chunk: Buffer) => {
    for (const line of chunk.toString().split('\r\n').filter(Boolean)) {
      received.push(line);
      if (data) {
        if (line === '.') {
          data = false;
          socket.write('250 queued\r\n');
        }
        continue;
      }
      if (credentials) {
        credentials = false;
        socket.write('235 ok\r\n');
        continue;
      }
      const verb = line.split(' ')[0]!.toUpperCase();
      if (verb === 'EHLO') socket.write('250-fake.smtp\r\n250 AUTH PLAIN LOGIN\r\n');
      else if (line.toUpperCase() === 'AUTH PLAIN') {
        credentials = true;
        socket.write('334 \r\n');
      } else if (verb === 'AUTH') socket.write('235 ok\r\n');
      else if (verb === 'DATA') {
        data = true;
        socket.write('354 go on\r\n');
      } else if (verb === 'QUIT') socket.end('221 bye\r\n');
      else socket.write('250 ok\r\n');
    }
  });
});
await new Promise<void>((resolve) => smtp.listen(0, '127.0.0.1', resolve));
const smtpUrl = `smtp://127.0.0.1:${(smtp.address() as AddressInfo).port}`;
afterAll(() => new Promise<void>((resolve) => smtp.close(() => resolve())));

const credentials = ['--smtp-url', smtpUrl, '--smtp-user', 'mailer', '--smtp-password', 'secret-password'];
const strict = useBackend({ args: credentials, confirmEmail: true });
const lenient = useBackend({ args: [...credentials, '--smtp-allow-plaintext'], confirmEmail: true });

describe('SMTP credentials', () => {
  it('are never sent to a server without TLS, and the sign-up says the mail failed', async () => {
    received.length = 0;
    const { error } = await strict.anon().auth.signUp({ email: `m${randomUUID().slice(0, 8)}@example.com`, password: 'mail password' });
    // A server error reaches supabase-js without its body; the server's log names it.
    expect(error?.status).toBe(500);
    expect(strict.server.output()).toMatch(/mail failed: .*SSL/);
    expect(received.some((line) => line.startsWith('AUTH'))).toBe(false);
    expect(received.join('\n')).not.toContain(Buffer.from('secret-password').toString('base64'));
    // With SMTP there is no local mailbox page.
    expect(await (await fetch(`${strict.url}/_mail`)).text()).not.toContain('Local mailbox');
    expect(await (await fetch(`${strict.url}/client-config.json`)).json()).not.toHaveProperty('localMailbox');
  });

  it('are sent in plain text only when the operator allows it', async () => {
    received.length = 0;
    const email = `m${randomUUID().slice(0, 8)}@example.com`;
    const { error } = await lenient.anon().auth.signUp({ email, password: 'mail password' });
    expect(error).toBeNull();
    expect(received.some((line) => line.startsWith('AUTH'))).toBe(true);
    expect(received).toContain(Buffer.from('\0mailer\0secret-password').toString('base64'));
    expect(received.some((line) => line.includes(`<${email}>`))).toBe(true);
  });
});
