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

  it('deleting a sheet removes every file it owns, its waiting upload and a promoted file it never recorded', async () => {
    const waiting = await sheetIn(owner, project, { version_no: 1 });
    const waitingPath = `${project}/${waiting}__v1.pdf`;
    const authorized = await scan(editor, { action: 'authorize', sheet_id: waiting, real_path: waitingPath });
    expect((await putFile(authorized.body.signedUrl as string, new File([PDF], 'a.pdf', { type: 'application/pdf' }))).status).toBe(200);
    // Promoted, but the client never wrote storage_path (it stopped after the gate).
    const promoted = await sheetIn(owner, project, { version_no: 1 });
    const promotedPath = `${project}/${promoted}__v1.pdf`;
    const second = await scan(editor, { action: 'authorize', sheet_id: promoted, real_path: promotedPath });
    await putFile(second.body.signedUrl as string, new File([PDF], 'b.pdf', { type: 'application/pdf' }));
    expect((await scan(editor, { action: 'promote', sheet_id: promoted, real_path: promotedPath })).body.status).toBe('clean');
    expect(await exists(authorized.body.quarantine_path as string)).toBe(true);
    expect(await exists(promotedPath)).toBe(true);

    expect((await owner.client.from('sheets').delete().in('id', [waiting, promoted])).error).toBeNull();
    await expect.poll(async () => (await exists(authorized.body.quarantine_path as string)) || (await exists(promotedPath)), { timeout: 15_000 }).toBe(false);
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

  it("keeps the scan status out of clients' hands", async () => {
    const sheet = await sheetIn(owner, project, { scan_status: 'clean' });
    await owner.client.from('sheets').update({ scan_status: 'clean' }).eq('id', sheet);
    expect(await scanStatus(sheet)).toBeNull();
  });
});

const PDF2 = new TextEncoder().encode('%PDF-1.7\n% with markups\n%%EOF\n');
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);

// The whole gate for one file: authorize, PUT, promote.
async function throughGate(user: TestUser, sheet: string, realPath: string, bytes: Uint8Array<ArrayBuffer>, overwrite?: boolean) {
  const flag = overwrite === undefined ? {} : { overwrite };
  const authorized = await scan(user, { action: 'authorize', sheet_id: sheet, real_path: realPath, ...flag });
  if (authorized.status !== 200) return authorized;
  const put = await putFile(authorized.body.signedUrl as string, new File([bytes], 'x.pdf'));
  expect(put.status).toBe(200);
  return scan(user, { action: 'promote', sheet_id: sheet, real_path: realPath, ...flag });
}

async function storedText(path: string): Promise<string> {
  const { data } = await backend.operator().storage.from('drawings').download(path);
  return data ? new TextDecoder().decode(await data.arrayBuffer()) : '';
}

/** A PDF sheet whose first file already passed the gate. */
async function storedSheet(fields: Record<string, unknown> = {}): Promise<{ sheet: string; realPath: string }> {
  const sheet = await sheetIn(owner, project, { file_type: 'pdf', ...fields });
  const realPath = `${project}/${sheet}__v1.pdf`;
  expect((await throughGate(editor, sheet, realPath, PDF)).body.status).toBe('clean');
  await owner.client.from('sheets').update({ storage_path: realPath }).eq('id', sheet);
  return { sheet, realPath };
}

describe('writes to stored drawings', () => {
  it('refuses members direct writes to drawing files and the quarantine, but not removals', async () => {
    const { sheet, realPath } = await storedSheet();
    const bucket = (user: TestUser) => user.client.storage.from('drawings');
    const pdf = new Blob([PDF2], { type: 'application/pdf' });
    for (const user of [owner, editor]) {
      expect((await bucket(user).upload(realPath, pdf, { upsert: true })).error?.message).toMatch(/upload check/);
      expect((await bucket(user).upload(`${project}/${sheet}__v7.pdf`, pdf)).error).not.toBeNull();
      expect((await bucket(user).createSignedUploadUrl(realPath, { upsert: true })).error).not.toBeNull();
      expect((await bucket(user).upload(`quarantine/${realPath}`, pdf, { upsert: true })).error).not.toBeNull();
    }
    expect(await storedText(realPath)).toBe(new TextDecoder().decode(PDF));
    // Other files of the project stay writable, and the drawing can still be removed with its sheet.
    expect((await bucket(editor).upload(`${project}/notes_${sheet}.pdf`, pdf)).error).toBeNull();
    expect((await bucket(editor).remove([realPath])).error).toBeNull();
    expect(await exists(realPath)).toBe(false);
  });

  it('accepts a sheet thumbnail only when its bytes are an image', async () => {
    const sheet = await sheetIn(owner, project);
    const path = `${project}/thumb_${sheet}.jpg`;
    const bucket = editor.client.storage.from('drawings');
    const cases: Array<[string, Blob, boolean]> = [
      ['PNG bytes', new Blob([PNG], { type: 'image/png' }), true],
      ['untyped PNG', new Blob([PNG]), true],
      ['a PDF', new Blob([PDF], { type: 'application/pdf' }), false],
      ['HTML', new Blob(['<html><script>alert(1)</script></html>'], { type: 'text/html' }), false],
      ['untyped text', new Blob(['hello']), false],
    ];
    for (const [label, blob, accepted] of cases) {
      const { error } = await bucket.upload(path, blob, { upsert: true });
      expect(error === null, label).toBe(accepted);
    }
    expect((await viewer.client.storage.from('drawings').upload(path, new Blob([PNG], { type: 'image/png' }), { upsert: true })).error).not.toBeNull();
  });

  it('replaces a stored PDF through the gate with overwrite, and only with a PDF', async () => {
    const { sheet, realPath } = await storedSheet();
    // Without the flag the gate does not replace a checked file.
    expect((await scan(editor, { action: 'authorize', sheet_id: sheet, real_path: realPath })).status).toBe(409);

    const refused = await throughGate(editor, sheet, realPath, PNG, true);
    expect(refused).toMatchObject({ status: 422, body: { status: 'rejected' } });
    expect(await storedText(realPath)).toBe(new TextDecoder().decode(PDF));
    expect(await scanStatus(sheet)).toBe('clean');

    expect(await throughGate(editor, sheet, realPath, PDF2, true)).toMatchObject({ status: 200, body: { status: 'clean' } });
    expect(await storedText(realPath)).toBe(new TextDecoder().decode(PDF2));
    expect(await exists(`quarantine/${realPath}`)).toBe(false);
  });

  it('refuses to overwrite for viewers, locked chains, sheets without a checked file and non-PDF sheets', async () => {
    const stored = await storedSheet();
    const bare = await sheetIn(owner, project, { file_type: 'pdf' });
    const image = await storedSheet({ file_type: 'png' });
    const locked = await storedSheet();
    expect((await owner.client.rpc('lock_sheet', { p_sheet: locked.sheet, p_locked: true })).error).toBeNull();
    const cases: Array<[string, TestUser, string, string, number]> = [
      ['viewer', viewer, stored.sheet, stored.realPath, 403],
      ['no file yet', editor, bare, `${project}/${bare}__v1.pdf`, 409],
      ['image sheet', editor, image.sheet, image.realPath, 409],
      ['locked', owner, locked.sheet, locked.realPath, 409],
    ];
    for (const [label, user, sheet, realPath, status] of cases) {
      const answer = await scan(user, { action: 'authorize', sheet_id: sheet, real_path: realPath, overwrite: true });
      expect(answer.status, label).toBe(status);
    }
  });

  it('keeps the stored file when the chain is locked while the replacement travels', async () => {
    const { sheet, realPath } = await storedSheet();
    const authorized = await scan(editor, { action: 'authorize', sheet_id: sheet, real_path: realPath, overwrite: true });
    expect((await putFile(authorized.body.signedUrl as string, new File([PDF2], 'x.pdf'))).status).toBe(200);
    await owner.client.rpc('lock_sheet', { p_sheet: sheet, p_locked: true });
    const promoted = await scan(editor, { action: 'promote', sheet_id: sheet, real_path: realPath, overwrite: true });
    expect(promoted.status).toBe(409);
    expect(await storedText(realPath)).toBe(new TextDecoder().decode(PDF));
    expect(await exists(`quarantine/${realPath}`)).toBe(false);
  });
});
