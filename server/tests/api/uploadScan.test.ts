import { beforeAll, describe, expect, it } from 'vitest';
import { FunctionsHttpError } from '@supabase/supabase-js';
import { projectTeam, sheetIn, useBackend, type TestUser } from './fixture';

const backend = useBackend();

const PDF = new TextEncoder().encode('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n');
// A Windows executable's first bytes.
const EXE = new Uint8Array([0x4d, 0x5a, 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xff, 0xff]);

let owner: TestUser;
let editor: TestUser;
let viewer: TestUser;
let stranger: TestUser;
let project: string;

interface Answer {
  status: number;
  body: Record<string, unknown>;
}

async function scan(user: TestUser, body: Record<string, unknown>): Promise<Answer> {
  const { data, error } = await user.client.functions.invoke('upload-scan', { body });
  if (!error) return { status: 200, body: data as Record<string, unknown> };
  if (error instanceof FunctionsHttpError) {
    const response = error.context as Response;
    return { status: response.status, body: (await response.json()) as Record<string, unknown> };
  }
  throw error;
}

// What the client's upload step sends: a PUT of a form with cacheControl and the file.
async function putFile(signedUrl: string, file: File): Promise<Response> {
  const form = new FormData();
  form.append('cacheControl', '3600');
  form.append('', file);
  return fetch(signedUrl, { method: 'PUT', headers: { 'x-upsert': 'false' }, body: form });
}

async function exists(path: string): Promise<boolean> {
  const { error } = await backend.operator().storage.from('drawings').download(path);
  return error === null;
}

async function scanStatus(sheet: string): Promise<unknown> {
  const { data } = await owner.client.from('sheets').select('scan_status').eq('id', sheet).single();
  return data?.scan_status;
}

beforeAll(async () => {
  ({ owner, editor, viewer, stranger, project } = await projectTeam(backend));
});

describe('upload-scan', () => {
  it('accepts a PDF: quarantined upload, then promoted to the real path as clean', async () => {
    const sheet = await sheetIn(owner, project, { version_no: 2 });
    const realPath = `${project}/${sheet}__v2.pdf`;
    const authorized = await scan(editor, { action: 'authorize', sheet_id: sheet, real_path: realPath });
    expect(authorized.status).toBe(200);
    const quarantine = authorized.body.quarantine_path as string;
    expect(quarantine).not.toBe(realPath);
    expect(authorized.body.signedUrl).toMatch(new RegExp(`^${backend.url}/storage/v1/object/upload/sign/drawings/`));

    const put = await putFile(authorized.body.signedUrl as string, new File([PDF], 'A-101.pdf', { type: 'application/pdf' }));
    expect(put.status).toBe(200);
    // Members cannot read what waits in quarantine, not even the uploader.
    expect((await editor.client.storage.from('drawings').download(quarantine)).error).not.toBeNull();
    expect((await editor.client.storage.from('drawings').list(quarantine.split('/').slice(0, -1).join('/'))).data).toEqual([]);

    const promoted = await scan(editor, { action: 'promote', sheet_id: sheet, real_path: realPath });
    expect(promoted).toMatchObject({ status: 200, body: { status: 'clean' } });
    const stored = await viewer.client.storage.from('drawings').download(realPath);
    expect(stored.error).toBeNull();
    expect(new Uint8Array(await stored.data!.arrayBuffer())).toEqual(PDF);
    expect(stored.data!.type).toBe('application/pdf');
    expect(await exists(quarantine)).toBe(false);
    expect(await scanStatus(sheet)).toBe('clean');
  });

  it('refuses an executable renamed .pdf and leaves nothing behind', async () => {
    const sheet = await sheetIn(owner, project);
    const realPath = `${project}/${sheet}__v1.pdf`;
    const authorized = await scan(owner, { action: 'authorize', sheet_id: sheet, real_path: realPath });
    const quarantine = authorized.body.quarantine_path as string;

    // Sent as a PDF, the upload itself is refused: the bytes are no PDF.
    const typed = await putFile(authorized.body.signedUrl as string, new File([EXE], 'setup.pdf', { type: 'application/pdf' }));
    expect(typed.status).toBe(415);
    expect(((await typed.json()) as { message: string }).message).toMatch(/does not match/);

    // Sent without a type it reaches quarantine, and promote refuses and deletes it.
    const untyped = await putFile(authorized.body.signedUrl as string, new File([EXE], 'setup.pdf'));
    expect(untyped.status).toBe(200);
    const promoted = await scan(owner, { action: 'promote', sheet_id: sheet, real_path: realPath });
    expect(promoted.status).toBe(422);
    expect(promoted.body.status).not.toBe('clean');
    expect(promoted.body.message).toMatch(/not a PDF, JPEG, PNG, WebP, IFC or DXF/);
    expect(await exists(quarantine)).toBe(false);
    expect(await exists(realPath)).toBe(false);
    expect(await scanStatus(sheet)).toBe('rejected');
  });

  it('checks the caller, the sheet and the path', async () => {
    const sheet = await sheetIn(owner, project);
    const realPath = `${project}/${sheet}__v1.pdf`;
    const cases: Array<[TestUser, Record<string, unknown>, number]> = [
      [viewer, { action: 'authorize', sheet_id: sheet, real_path: realPath }, 403],
      [stranger, { action: 'authorize', sheet_id: sheet, real_path: realPath }, 404],
      [editor, { action: 'authorize', sheet_id: sheet, real_path: `${project}/${sheet}__v2.pdf` }, 400],
      [editor, { action: 'authorize', sheet_id: sheet, real_path: `${project}/../${sheet}__v1.pdf` }, 400],
      [editor, { action: 'authorize', sheet_id: 'not-a-sheet', real_path: realPath }, 400],
      [editor, { action: 'scan', sheet_id: sheet, real_path: realPath }, 400],
      [editor, { action: 'promote', sheet_id: sheet, real_path: realPath }, 404],
    ];
    for (const [user, body, status] of cases) {
      expect((await scan(user, body)).status, JSON.stringify(body)).toBe(status);
    }
    const anonymous = await backend.anon().functions.invoke('upload-scan', {
      body: { action: 'authorize', sheet_id: sheet, real_path: realPath },
    });
    expect(anonymous.error).not.toBeNull();
  });

  it('keeps the scan status out of clients\' hands', async () => {
    const sheet = await sheetIn(owner, project, { scan_status: 'clean' });
    await owner.client.from('sheets').update({ scan_status: 'clean' }).eq('id', sheet);
    expect(await scanStatus(sheet)).toBeNull();
  });
});
