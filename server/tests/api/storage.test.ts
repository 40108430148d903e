import { request as httpRequest } from 'node:http';
import { beforeAll, describe, expect, it } from 'vitest';
import { projectTeam, useBackend, type TestUser } from './fixture';

// A small upload limit keeps the size test light.
const MAX_UPLOAD = 200_000;
const backend = useBackend({ args: ['--max-upload-bytes', String(MAX_UPLOAD)] });

const bytes = (text: string) => new TextEncoder().encode(text);
const PDF = bytes('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n');
const PDF2 = bytes('%PDF-1.7\n% second version\n%%EOF\n');
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);
const EXE = new Uint8Array([0x4d, 0x5a, 0x90, 0, 3, 0, 0, 0, 4, 0]);
const pdfBlob = (data: Uint8Array<ArrayBuffer> = PDF) => new Blob([data], { type: 'application/pdf' });

let owner: TestUser;
let editor: TestUser;
let viewer: TestUser;
let stranger: TestUser;
let project: string;

const drawings = (user: TestUser) => user.client.storage.from('drawings');

async function text(blob: Blob | null): Promise<string> {
  return blob ? new TextDecoder().decode(await blob.arrayBuffer()) : '';
}

// Paths with "..", "//" or control characters as they arrive from a hand-made request: fetch
// would normalise them away before sending.
function raw(method: string, path: string, token: string, body = ''): Promise<{ status: number; body: string }> {
  const url = new URL(backend.url);
  return new Promise((resolve, reject) => {
    const req = httpRequest(
      {
        host: url.hostname,
        port: url.port,
        method,
        path,
        headers: {
          apikey: backend.publishableKey,
          authorization: `Bearer ${token}`,
          'content-type': 'application/pdf',
          'content-length': Buffer.byteLength(body),
        },
      },
      (res) => {
        let data = '';
        res.on('data', (chunk) => (data += chunk));
        res.on('end', () => resolve({ status: res.statusCode ?? 0, body: data }));
      },
    );
    req.on('error', reject);
    req.end(body);
  });
}

beforeAll(async () => {
  ({ owner, editor, viewer, stranger, project } = await projectTeam(backend));
});

describe('storage of the drawings bucket', () => {
  it('lets owners and editors upload, and members download and list', async () => {
    const first = await drawings(owner).upload(`${project}/a.pdf`, pdfBlob());
    expect(first.error).toBeNull();
    expect(first.data?.path).toBe(`${project}/a.pdf`);
    expect(first.data?.fullPath).toBe(`drawings/${project}/a.pdf`);
    // A raw body with its content type in the header, under a sub-folder with a Korean name.
    const second = await drawings(editor).upload(`${project}/도면/b.pdf`, PDF2, { contentType: 'application/pdf' });
    expect(second.error).toBeNull();

    const download = await drawings(viewer).download(`${project}/a.pdf`);
    expect(download.error).toBeNull();
    expect(download.data?.type).toBe('application/pdf');
    expect(await text(download.data)).toBe(new TextDecoder().decode(PDF));
    expect(await text((await drawings(viewer).download(`${project}/도면/b.pdf`)).data)).toContain('second version');

    const listed = await drawings(viewer).list(project);
    expect(listed.error).toBeNull();
    expect(listed.data?.map((entry) => [entry.name, entry.id === null])).toEqual([
      ['a.pdf', false],
      ['도면', true],
    ]);
    const file = listed.data?.[0];
    expect(file?.metadata).toMatchObject({ size: PDF.length, mimetype: 'application/pdf' });
    const paged = await drawings(viewer).list(project, { limit: 1, offset: 1 });
    expect(paged.data?.map((entry) => entry.name)).toEqual(['도면']);
    const searched = await drawings(viewer).list(project, { search: 'A.' });
    expect(searched.data?.map((entry) => entry.name)).toEqual(['a.pdf']);
    const byNewest = await drawings(viewer).list(`${project}/도면`, { sortBy: { column: 'created_at', order: 'desc' } });
    expect(byNewest.data?.map((entry) => entry.name)).toEqual(['b.pdf']);
  });

  it('refuses viewers writing and non-members reading or writing', async () => {
    const viewerUpload = await drawings(viewer).upload(`${project}/v.pdf`, pdfBlob());
    expect(viewerUpload.error?.message).toMatch(/owners and editors/);
    const strangerUpload = await drawings(stranger).upload(`${project}/s.pdf`, pdfBlob());
    expect(strangerUpload.error?.message).toMatch(/permission/);
    const anonUpload = await backend.anon().storage.from('drawings').upload(`${project}/n.pdf`, pdfBlob());
    expect(anonUpload.error).not.toBeNull();

    const strangerRead = await drawings(stranger).download(`${project}/a.pdf`);
    expect(strangerRead.error).not.toBeNull();
    expect(await drawings(stranger).list(project)).toMatchObject({ data: [], error: null });
    expect((await drawings(stranger).createSignedUrl(`${project}/a.pdf`, 60)).error?.message).toBe('Object not found');
    // Objects outside a project folder belong to the server alone.
    expect((await drawings(owner).upload('loose.pdf', pdfBlob())).error).not.toBeNull();
  });

  it('keeps an existing object unless the upload asks to overwrite it', async () => {
    const again = await drawings(owner).upload(`${project}/a.pdf`, pdfBlob(PDF2));
    expect(again.error?.message).toBe('The resource already exists');
    expect(await text((await drawings(owner).download(`${project}/a.pdf`)).data)).not.toContain('second');
    const upsert = await drawings(owner).upload(`${project}/over.pdf`, pdfBlob(), { upsert: true });
    expect(upsert.error).toBeNull();
    const replaced = await drawings(editor).upload(`${project}/over.pdf`, pdfBlob(PDF2), { upsert: true });
    expect(replaced.error).toBeNull();
    expect(await text((await drawings(viewer).download(`${project}/over.pdf`)).data)).toContain('second version');
    const updated = await drawings(editor).update(`${project}/over.pdf`, pdfBlob());
    expect(updated.error).toBeNull();
  });

  it('checks the content type against the bytes and the size against the limit', async () => {
    const pngAsPdf = await drawings(owner).upload(`${project}/fake.pdf`, new Blob([PNG], { type: 'application/pdf' }));
    expect(pngAsPdf.error?.message).toMatch(/does not match its content type.*a PNG image/);
    const exeAsPdf = await drawings(owner).upload(`${project}/evil.pdf`, EXE, { contentType: 'application/pdf' });
    expect(exeAsPdf.error?.message).toMatch(/does not match/);
    // A raw body sent with the library's default text type is stored as what it is.
    const untyped = await drawings(owner).upload(`${project}/thumb_x.png`, PNG);
    expect(untyped.error).toBeNull();
    expect((await drawings(owner).download(`${project}/thumb_x.png`)).data?.type).toBe('image/png');
    const large = new Uint8Array(MAX_UPLOAD + 1);
    large.set(PDF);
    const tooLarge = await drawings(owner).upload(`${project}/large.pdf`, new Blob([large], { type: 'application/pdf' }));
    expect(tooLarge.error).not.toBeNull();
    expect((await drawings(owner).list(project, { search: 'large' })).data).toEqual([]);
  });

  it('refuses bad paths', async () => {
    const cases = [
      `/storage/v1/object/drawings/${project}/../${project}/x.pdf`,
      `/storage/v1/object/drawings/${project}//x.pdf`,
      `/storage/v1/object/drawings/${project}/a%00b.pdf`,
      `/storage/v1/object/drawings/${project}/${'a'.repeat(300)}.pdf`,
      `/storage/v1/object/drawings/${project}/${'abcdefgh/'.repeat(120)}x.pdf`,
      `/storage/v1/object/drawings/${project}/bad%zz.pdf`,
    ];
    for (const path of cases) {
      const answer = await raw('POST', path, owner.token, '%PDF-1.4\n');
      expect(answer.status, path.slice(0, 80)).toBe(400);
      expect(JSON.parse(answer.body)).toMatchObject({ statusCode: '400', error: 'InvalidKey' });
    }
    const signed = await drawings(owner).createSignedUrls([`${project}/../a.pdf`, `${project}/a.pdf`], 60);
    expect(signed.data?.map((entry) => entry.error === null)).toEqual([false, true]);
    expect((await drawings(owner).list('../')).error).not.toBeNull();
    expect((await drawings(owner).remove([`${project}/a/../../x`])).error).not.toBeNull();
    expect((await owner.client.storage.from('other').upload(`${project}/a.pdf`, pdfBlob())).error?.message).toBe('Bucket not found');
  });

  it('serves signed URLs until they expire, without an API key', async () => {
    const short = await drawings(viewer).createSignedUrl(`${project}/a.pdf`, 1);
    expect(short.error).toBeNull();
    const before = await fetch(short.data!.signedUrl);
    expect(before.status).toBe(200);
    expect(before.headers.get('content-type')).toBe('application/pdf');
    expect(new Uint8Array(await before.arrayBuffer())).toEqual(PDF);
    await new Promise((resolve) => setTimeout(resolve, 2100));
    const after = await fetch(short.data!.signedUrl);
    expect(after.status).toBe(400);
    expect(await after.json()).toMatchObject({ message: 'The signed URL is invalid or has expired' });

    // A token for one object does not open another.
    const week = await drawings(viewer).createSignedUrls([`${project}/a.pdf`, `${project}/missing.pdf`], 604_800);
    expect(week.data?.[0]?.signedUrl).toBeTruthy();
    expect(week.data?.[1]).toMatchObject({ signedUrl: null, path: `${project}/missing.pdf` });
    const other = week.data![0]!.signedUrl!.replace('/a.pdf?', '/over.pdf?');
    expect((await fetch(other)).status).toBe(400);
    const download = await fetch(`${week.data![0]!.signedUrl}&download=plan.pdf`);
    expect(download.headers.get('content-disposition')).toContain('filename="plan.pdf"');
  });

  it('serves signed upload URLs to writers only', async () => {
    const signed = await drawings(editor).createSignedUploadUrl(`${project}/signed.pdf`);
    expect(signed.error).toBeNull();
    const put = await drawings(viewer).uploadToSignedUrl(`${project}/signed.pdf`, signed.data!.token, pdfBlob());
    expect(put.error).toBeNull();
    expect(await text((await drawings(viewer).download(`${project}/signed.pdf`)).data)).toContain('%PDF-1.4');
    // The token names its object; another path with it is refused.
    const elsewhere = await drawings(editor).uploadToSignedUrl(`${project}/other.pdf`, signed.data!.token, pdfBlob());
    expect(elsewhere.error?.message).toMatch(/invalid or has expired/);
    expect((await drawings(viewer).createSignedUploadUrl(`${project}/v.pdf`)).error).not.toBeNull();
    expect((await drawings(editor).createSignedUploadUrl(`${project}/signed.pdf`)).error?.message).toBe('The resource already exists');
  });

  it('removes in batches, for writers only', async () => {
    const refused = await drawings(viewer).remove([`${project}/over.pdf`]);
    expect(refused.error?.message).toMatch(/owners and editors/);
    const removed = await drawings(editor).remove([`${project}/over.pdf`, `${project}/도면/b.pdf`, `${project}/none.pdf`]);
    expect(removed.error).toBeNull();
    expect(removed.data?.map((object) => object.name).sort()).toEqual([`${project}/over.pdf`, `${project}/도면/b.pdf`].sort());
    expect((await drawings(viewer).download(`${project}/over.pdf`)).error).not.toBeNull();
    const listed = await drawings(viewer).list(project);
    expect(listed.data?.map((entry) => entry.name)).not.toContain('도면');
  });
});
