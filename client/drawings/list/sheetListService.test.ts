// Deleting chains and merging drawings against a real server.
import type { SupabaseClient } from '@supabase/supabase-js';
import { PDFDocument } from 'pdf-lib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startServer, type RunningServer } from '../../test/harness/server';
import { signedInProject } from '../../test/harness/signedInProject';
import { smallJpeg, smallPng } from '../../test/smallImages';
import { toSheetRecord, type SheetRecord } from '../sheetRecord';
import { downloadSheetFile, listChainVersions, listCurrentSheets } from '../sheetService';
import { uploadSheetVersion } from '../uploadSheetVersion';
import { fetchTransport } from '../uploadTransport';
import { lockedDelete } from './deleteOutcome';
import { mergeSideFormat, mergeTooFew, mergeUnreadable, mergeSheets } from './mergeSheets';
import { deleteSheetChain, lockedEdit, setSheetLocked, updateSheetInfo, updateSheetsInfo } from './sheetListService';
import { assignTag, createTag, loadTags, removeTag } from './sheetTags';

let server: RunningServer;
let client: SupabaseClient;
let project: string;

beforeAll(async () => {
  server = await startServer();
  ({ client, project } = await signedInProject(server));
}, 90_000);
afterAll(() => server?.stop());

async function pdfWithPages(sizes: [number, number][]): Promise<Uint8Array<ArrayBuffer>> {
  const doc = await PDFDocument.create();
  for (const size of sizes) doc.addPage(size);
  return new Uint8Array(await doc.save());
}

function upload(name: string, bytes: Uint8Array<ArrayBuffer>, type: string): Promise<SheetRecord> {
  return uploadSheetVersion(client, { projectId: project, file: new File([bytes], name, { type }), carryForward: false, transport: fetchTransport });
}

async function fileExists(sheet: SheetRecord): Promise<boolean> {
  return downloadSheetFile(client, sheet).then(
    () => true,
    () => false,
  );
}

describe('deleting a drawing chain', () => {
  it('refuses a locked chain without removing anything, then removes rows and sweeps every version file', async () => {
    const plan = await pdfWithPages([[100, 100]]);
    const v1 = await upload('D-1.pdf', plan, 'application/pdf');
    const v2 = await upload('D-1.pdf', plan, 'application/pdf');
    await setSheetLocked(client, v2.id, true);

    const locked = (await listCurrentSheets(client, project)).find((s) => s.id === v2.id)!;
    expect(locked.lockedAt).not.toBeNull();
    await expect(deleteSheetChain(client, locked)).rejects.toMatchObject({ message: lockedDelete(), refusal: 'locked' });
    // A stale record that does not know about the lock: the server's refusal reads the same.
    await expect(deleteSheetChain(client, { ...v2, sheetNo: null })).rejects.toMatchObject({ message: lockedDelete(), refusal: 'locked' });
    expect(await listChainVersions(client, project, 'D-1')).toHaveLength(2);
    expect([await fileExists(v1), await fileExists(v2)]).toEqual([true, true]);

    await setSheetLocked(client, v2.id, false);
    // The linked-work tables do not exist on this server yet: they count as empty.
    await deleteSheetChain(client, v2);
    expect(await listChainVersions(client, project, 'D-1')).toEqual([]);
    // The server removes the files after the rows, on its next sweep.
    await expect.poll(async () => [await fileExists(v1), await fileExists(v2)], { timeout: 20_000, interval: 500 }).toEqual([false, false]);
  }, 60_000);
});

describe('merging drawings', () => {
  let jpeg: SheetRecord, twoPages: SheetRecord, png: SheetRecord, broken: SheetRecord;

  beforeAll(async () => {
    jpeg = await upload('J-1.jpg', smallJpeg(), 'image/jpeg');
    twoPages = await upload(
      'P-2.pdf',
      await pdfWithPages([
        [200, 300],
        [300, 400],
      ]),
      'application/pdf',
    );
    png = await upload('G-1.png', smallPng(), 'image/png');
    // Passes the content check by its header, but does not parse as a PDF.
    broken = await upload('X-1.pdf', new Uint8Array(new TextEncoder().encode('%PDF-1.7\nnot really a document\n')), 'application/pdf');
  }, 60_000);

  const merge = async (ids: string[], name: string, sheets?: SheetRecord[]) =>
    mergeSheets(client, {
      projectId: project,
      projectSheets: sheets ?? (await listCurrentSheets(client, project)),
      selectedIds: ids,
      name,
      setName: '합본',
      transport: fetchTransport,
    });

  async function pageSizes(sheet: SheetRecord): Promise<number[][]> {
    const file = await downloadSheetFile(client, sheet);
    const doc = await PDFDocument.load(file!.data);
    return doc.getPages().map((page) => [page.getWidth(), page.getHeight()]);
  }

  it('builds one PDF in selection order from an image, a two-page PDF and another image', async () => {
    const { sheet, skipped } = await merge([jpeg.id, twoPages.id, png.id], ' 합본-1 ');
    expect(skipped).toEqual([]);
    expect(sheet).toMatchObject({ name: '합본-1', sheetNo: '합본-1', set: '합본', pageCount: 4, versionNo: 1, fileType: 'pdf' });
    expect(await pageSizes(sheet)).toEqual([
      [16, 24],
      [200, 300],
      [300, 400],
      [30, 20],
    ]);
  }, 30_000);

  it('names the drawings it could not read instead of dropping them silently', async () => {
    const { sheet, skipped } = await merge([broken.id, png.id], '합본-2');
    expect(skipped).toEqual(['X-1']);
    expect(await pageSizes(sheet)).toEqual([[30, 20]]);
  }, 30_000);

  it('refuses and uploads nothing when no selected drawing is readable', async () => {
    const before = (await listCurrentSheets(client, project)).length;
    const copy = await upload('X-2.pdf', new Uint8Array(new TextEncoder().encode('%PDF-1.7\nbroken too\n')), 'application/pdf');
    await expect(merge([broken.id, copy.id], '합본-3')).rejects.toThrow(mergeUnreadable());
    expect((await listCurrentSheets(client, project)).map((s) => s.name)).not.toContain('합본-3');
    expect((await listCurrentSheets(client, project)).length).toBe(before + 1);
  }, 30_000);

  it.each([
    ['one drawing', [0], mergeTooFew()],
    ['ids that are not in the project', [9, 8], mergeTooFew()],
    ['a CAD drawing', [0, 1], mergeSideFormat()],
  ])('refuses %s before downloading anything', async (_, picks, message) => {
    const sheets = [
      toSheetRecord({ id: 'a', project_id: project, name: 'a', file_type: 'pdf' }),
      toSheetRecord({ id: 'b', project_id: project, name: 'b', file_type: 'dxf' }),
    ];
    const ids = picks.map((i) => sheets[i]?.id ?? `missing-${i}`);
    await expect(merge(ids, 'x', sheets)).rejects.toThrow(message);
  });
});

describe('tags and info edits', () => {
  it("keeps a drawing's tags on its new version and removes a tag from every version", async () => {
    const plan = await pdfWithPages([[100, 100]]);
    const v1 = await upload('T-1.pdf', plan, 'application/pdf');
    const tag = await createTag(client, project, '  긴급 ');
    expect(tag.name).toBe('긴급');
    await assignTag(client, project, v1.id, tag.id);
    await upload('T-1.pdf', plan, 'application/pdf');

    let loaded = await loadTags(client, project);
    expect(loaded.tags.map((t) => [t.name, t.color])).toEqual([['긴급', '#6b7280']]);
    expect(loaded.byChain.get('T-1')).toEqual([tag.id]);
    await removeTag(client, loaded.chainSheetIds.get('T-1')!, tag.id);
    loaded = await loadTags(client, project);
    expect(loaded.byChain.get('T-1')).toBeUndefined();
  }, 30_000);

  it('saves what it can in bulk and counts a locked drawing and a past version as failures', async () => {
    const plan = await pdfWithPages([[100, 100]]);
    const open = await upload('I-1.pdf', plan, 'application/pdf');
    const locked = await upload('I-2.pdf', plan, 'application/pdf');
    const past = await upload('I-3.pdf', plan, 'application/pdf');
    await upload('I-3.pdf', plan, 'application/pdf');
    await setSheetLocked(client, locked.id, true);

    expect(await updateSheetsInfo(client, [open.id, locked.id, past.id], { floor: '3F' })).toBe(2);
    await expect(updateSheetInfo(client, locked.id, { zone: 'A' })).rejects.toThrow(lockedEdit());
    const floors = await client.from('sheets').select('id, floor').in('id', [open.id, locked.id, past.id]);
    expect(Object.fromEntries(floors.data!.map((row) => [row.id, row.floor]))).toEqual({ [open.id]: '3F', [locked.id]: null, [past.id]: null });
  }, 30_000);
});
