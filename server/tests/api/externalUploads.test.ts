// Files through an outside link: a body larger than the cap is refused on its declared length
// before anything is spooled, and a chunked one as its bytes arrive; uploads the link holder never
// attaches are released after the grace period (1 s here), their files removed, while an attached
// file stays.
import { request } from 'node:http';
import { beforeAll, describe, expect, it } from 'vitest';
import { databaseSql, projectWith, useBackend, type TestUser } from './fixture';

const backend = useBackend({ args: ['--external-upload-grace-seconds', '1'] });

const CAP = 25 * 1024 * 1024;
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);

let owner: TestUser;
let project: string;

beforeAll(async () => {
  owner = await backend.user('Owner');
  project = await projectWith(owner);
});

async function answeringLink(): Promise<string> {
  const item = await owner.client.rpc('create_submittal', { p_project: project, p_title: '창호 제작도' });
  if (item.error) throw new Error(item.error.message);
  const made = await owner.client.rpc('create_external_token', {
    p_target_kind: 'submittal',
    p_target_id: (item.data as { id: string }).id,
    p_scope: 'respond',
  });
  if (made.error) throw new Error(made.error.message);
  return (made.data as { token: string }).token;
}

async function issued(token: string): Promise<{ path: string; token: string; signedUrl: string }> {
  const { data, error } = await backend.anon().functions.invoke('external-upload', { body: { token, contentType: 'image/png' } });
  if (error) throw new Error(`external-upload: ${error.message}`);
  return data as { path: string; token: string; signedUrl: string };
}

/**
 * PUTs to a signed upload URL: `declared` bytes announced in Content-Length with only `sent` sent,
 * or, without `declared`, `sent` bytes in chunks. Answers the status and body the server gave.
 */
function put(url: string, sent: number, declared?: number): Promise<{ status: number; body: string }> {
  return new Promise((resolve, reject) => {
    const headers: Record<string, string | number> = { 'content-type': 'image/png' };
    if (declared !== undefined) headers['content-length'] = declared;
    const req = request(url, { method: 'PUT', headers }, (res) => {
      let body = '';
      res.on('data', (chunk: Buffer) => (body += chunk.toString()));
      res.on('end', () => resolve({ status: res.statusCode ?? 0, body }));
    });
    // The server may close while we still write: its answer is what counts.
    req.on('error', (error) => (error.message.includes('EPIPE') || error.message.includes('ECONNRESET') ? undefined : reject(error)));
    req.flushHeaders();
    const chunk = Buffer.alloc(1024 * 1024, 7);
    let left = sent;
    const writeMore = () => {
      while (left > 0) {
        const size = Math.min(left, chunk.length);
        left -= size;
        if (req.destroyed) return;
        if (!req.write(chunk.subarray(0, size))) return void req.once('drain', writeMore);
      }
      if (declared === undefined) req.end();
    };
    writeMore();
  });
}

const uploadsOf = (path: string) => Number(databaseSql(backend, `SELECT count(*) FROM external_uploads WHERE path = '${path}'`));
const stored = async (path: string) => (await owner.client.storage.from('drawings').download(path)).error === null;

describe('the size cap of a file through a link', () => {
  it('refuses a declared length over 25 MB before reading the body, and a chunked body as it passes the cap', async () => {
    const token = await answeringLink();
    const declared = await issued(token);
    // Nothing of the body is sent: the answer comes from the header alone.
    const early = await put(declared.signedUrl, 0, CAP + 1024 * 1024);
    expect(early.status).toBe(413);
    expect(JSON.parse(early.body).message).toBe('파일이 너무 큽니다 (최대 25MB).');

    const chunked = await issued(token);
    expect((await put(chunked.signedUrl, CAP + 1024 * 1024)).status).toBe(413);
    expect(await stored(declared.path)).toBe(false);
    expect(await stored(chunked.path)).toBe(false);

    // A small file through the same link still goes in.
    const small = await issued(token);
    expect(
      (
        await backend
          .anon()
          .storage.from('drawings')
          .uploadToSignedUrl(small.path, small.token, new Blob([PNG], { type: 'image/png' }))
      ).error,
    ).toBeNull();
  });
});

describe('uploads never attached', () => {
  it('are released after the grace period with their files, while an attached file stays', async () => {
    const token = await answeringLink();
    const [kept, left] = [await issued(token), await issued(token)];
    for (const file of [kept, left]) {
      const sent = await backend
        .anon()
        .storage.from('drawings')
        .uploadToSignedUrl(file.path, file.token, new Blob([PNG], { type: 'image/png' }));
      expect(sent.error).toBeNull();
    }
    const attached = await backend.anon().rpc('external_attach_submittal', { p_token: token, p_path: kept.path, p_caption: 'a.png' });
    expect(attached.error).toBeNull();

    await expect.poll(async () => (await stored(left.path)) || uploadsOf(left.path) > 0, { timeout: 20_000, interval: 500 }).toBe(false);
    expect(await stored(kept.path)).toBe(true);
    expect(uploadsOf(kept.path)).toBe(1);
    // The released path is no longer the link's to attach.
    const late = await backend.anon().rpc('external_attach_submittal', { p_token: token, p_path: left.path, p_caption: 'b.png' });
    expect(late.error?.message).toBe('이 링크로 올린 파일이 아닙니다.');
  });
});
