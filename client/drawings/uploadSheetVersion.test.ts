// The upload pipeline against a real server: chain versions, the scan gate, races and roll-back.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { SupabaseClient } from '@supabase/supabase-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { degrees, PDFDocument } from 'pdf-lib';
import { startServer, type RunningServer } from '../test/harness/server';
import { signedInProject } from '../test/harness/signedInProject';
import { listChainVersions, listCurrentSheets, downloadSheetFile } from './sheetService';
import { lockedUpload, scanRefused, uploadSheetVersion } from './uploadSheetVersion';
import { fetchTransport, type UploadTransport } from './uploadTransport';
import { loadEngineForNode } from '../core/engine/node';
import { deserializeStrict } from '../export/pdfSerializer';
import { carryForwardPreview } from './carryForwardPreview';
import { createVersionSet, listVersionSets, versionSetLabel } from './versionSets';

const SAMPLE = readFileSync(fileURLToPath(new URL('../../assets/samples/architectural-plan.pdf', import.meta.url)));
// A Windows executable's first bytes.
const EXE = new Uint8Array([0x4d, 0x5a, 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xff, 0xff]);

let server: RunningServer;
let client: SupabaseClient;
let project: string;

beforeAll(async () => {
  server = await startServer();
  ({ client, project } = await signedInProject(server));
}, 90_000);
afterAll(() => server?.stop());

const pdf = (name: string, bytes: Uint8Array<ArrayBuffer> = new Uint8Array(SAMPLE)) => new File([bytes], name, { type: 'application/pdf' });

interface Extra {
  transport?: UploadTransport;
  onProgress?: (percent: number) => void;
}

function upload(file: File, extra: Extra = {}) {
  return uploadSheetVersion(client, { projectId: project, file, carryForward: true, transport: fetchTransport, ...extra });
}

async function sheetCount(): Promise<number> {
  const { data, error } = await client.from('sheets').select('id').eq('project_id', project);
  if (error) throw error;
  return data.length;
}

describe('uploadSheetVersion', () => {
  it('uploads the same name twice as versions 1 and 2 of one chain, carrying markups forward', async () => {
    const progress: number[] = [];
    const v1 = await upload(pdf('A-101.pdf'), { onProgress: (p) => progress.push(p) });
    expect(v1).toMatchObject({ name: 'A-101', sheetNo: 'A-101', versionNo: 1, isCurrent: true, fileType: 'pdf', set: '미분류' });
    expect(v1.storagePath).toBe(`${project}/${v1.id}__v1.pdf`);
    expect(progress.at(-1)).toBe(100);

    const markup = {
      sheet_id: v1.id,
      project_id: project,
      ann_id: 'm1',
      kind: 'rect',
      page_index: 0,
      layer: '기본',
      payload: {
        id: 'm1',
        type: 'rect',
        pageIndex: 0,
        geometry: {
          type: 'rect',
          points: [
            { x: 1, y: 2 },
            { x: 5, y: 6 },
          ],
        },
        style: {},
      },
    };
    expect((await client.from('markups').insert(markup)).error).toBeNull();

    const v2 = await upload(pdf('A-101.pdf'));
    expect(v2).toMatchObject({ sheetNo: 'A-101', versionNo: 2, isCurrent: true });
    const chain = await listChainVersions(client, project, 'A-101');
    expect(chain.map((s) => [s.versionNo, s.isCurrent])).toEqual([
      [2, true],
      [1, false],
    ]);
    expect((await listCurrentSheets(client, project)).map((s) => s.id)).toContain(v2.id);
    const carried = await client.from('markups').select('payload').eq('sheet_id', v2.id);
    expect(carried.data?.map((row) => (row.payload as { carriedFrom?: string }).carriedFrom)).toEqual(['m1']);

    const file = await downloadSheetFile(client, v2);
    expect(file).toMatchObject({ name: 'A-101.pdf', mimeType: 'application/pdf' });
    expect(file!.data).toEqual(new Uint8Array(SAMPLE));
  });

  it('gives two racing uploads of one new chain distinct versions', async () => {
    const [a, b] = await Promise.all([upload(pdf('R-1.pdf')), upload(pdf('R-1.pdf'))]);
    expect([a.versionNo, b.versionNo].sort()).toEqual([1, 2]);
    const chain = await listChainVersions(client, project, 'R-1');
    expect(chain.filter((s) => s.isCurrent)).toHaveLength(1);
  });

  it('leaves no row behind when the scan gate refuses the file or the transfer fails', async () => {
    const before = await sheetCount();
    await expect(upload(new File([EXE], 'setup.pdf'))).rejects.toThrow(scanRefused());
    const refused: UploadTransport = async () => ({ status: 507, body: '{"message":"저장 공간이 부족합니다"}' });
    await expect(upload(pdf('B-1.pdf'), { transport: refused })).rejects.toThrow('저장 공간이 부족합니다');
    expect(await sheetCount()).toBe(before);
  });

  it('refuses a new version of a locked drawing', async () => {
    const v1 = await upload(pdf('L-1.pdf'));
    expect((await client.rpc('lock_sheet', { p_sheet: v1.id, p_locked: true })).error).toBeNull();
    await expect(upload(pdf('L-1.pdf'))).rejects.toThrow(lockedUpload());
    expect((await listChainVersions(client, project, 'L-1')).map((s) => s.versionNo)).toEqual([1]);
  });

  it("bakes the published markups into the new version's stored PDF and repairs a wrong page count on download", async () => {
    const v1 = await upload(pdf('E-1.pdf'));
    const rows = ['pub', 'mine'].map((id) => ({
      sheet_id: v1.id,
      project_id: project,
      ann_id: id,
      kind: 'rect',
      page_index: 0,
      layer: '기본',
      payload: {
        id,
        type: 'rect',
        source: 'user',
        status: 'active',
        pageIndex: 0,
        geometry: {
          type: 'rect',
          points: [
            { x: 10, y: 10 },
            { x: 60, y: 10 },
            { x: 60, y: 40 },
            { x: 10, y: 40 },
          ],
        },
        style: {},
      },
    }));
    const inserted = await client.from('markups').insert(rows).select('id, ann_id');
    expect(inserted.error).toBeNull();
    const published = inserted.data!.filter((row) => row.ann_id === 'pub').map((row) => row.id as string);
    expect((await client.rpc('publish_markups', { p_ids: published, p_publish: true })).error).toBeNull();

    const engine = await loadEngineForNode();
    const reviewLooks = async () => new Map(engine.reviewStatuses().map((row) => [row.value, row]));
    const v2 = await uploadSheetVersion(client, { projectId: project, file: pdf('E-1.pdf'), carryForward: true, transport: fetchTransport, reviewLooks });
    const stored = await downloadSheetFile(client, v2);
    const { annotations, hadData } = await deserializeStrict(stored!.data);
    expect(hadData).toBe(true);
    // Only the published markup, carried from v1, without its author or publication fields.
    expect(annotations.map((a) => (a as { carriedFrom?: string }).carriedFrom)).toEqual(['pub']);
    expect(annotations[0]).not.toHaveProperty('author');
    expect(annotations[0]).not.toHaveProperty('visibility');

    // The preview for a next version counts the rows the server carries, the private one included;
    // a file that already embeds the baked markup does not receive it again.
    expect(await carryForwardPreview(client, project, pdf('E-1.pdf'))).toMatchObject({ count: 2, flag: null });
    expect(await carryForwardPreview(client, project, pdf('E-1.pdf', new Uint8Array(stored!.data)))).toMatchObject({ count: 1 });
    await expect(carryForwardPreview(client, project, new File([EXE], 'E-1.pdf'))).rejects.toThrow();

    expect((await client.from('sheets').update({ page_count: 7 }).eq('id', v2.id)).error).toBeNull();
    await downloadSheetFile(client, { ...v2, pageCount: 7 });
    await expect.poll(async () => (await client.from('sheets').select('page_count').eq('id', v2.id).single()).data?.page_count).toBe(v1.pageCount);
  });

  it('moves carried markups onto a page of another size, and carries nothing onto a turned page', async () => {
    const page = async (width: number, height: number, rotation = 0) => {
      const doc = await PDFDocument.create();
      doc.addPage([width, height]).setRotation(degrees(rotation));
      return new Uint8Array(await doc.save());
    };
    const v1 = await upload(pdf('S-1.pdf', await page(600, 400)));
    const payload = { id: 's1', type: 'line', pageIndex: 0, geometry: { type: 'line', points: [{ x: 30, y: 40 }] }, style: {} };
    const row = { sheet_id: v1.id, project_id: project, ann_id: 's1', kind: 'line', page_index: 0, payload };
    expect((await client.from('markups').insert(row)).error).toBeNull();

    const bigger = pdf('S-1.pdf', await page(1200, 800));
    expect(await carryForwardPreview(client, project, bigger)).toEqual({ count: 1, flag: 'scale-adjusted' });
    const v2 = await upload(bigger);
    const carried = await client.from('markups').select('payload').eq('sheet_id', v2.id);
    expect(carried.data!.map((r) => r.payload.geometry.points)).toEqual([[{ x: 60, y: 80 }]]);

    const turned = pdf('S-1.pdf', await page(1200, 800, 90));
    expect(await carryForwardPreview(client, project, turned)).toEqual({ count: 0, flag: 'rotation-mismatch' });
    const v3 = await upload(turned);
    expect((await client.from('markups').select('id').eq('sheet_id', v3.id)).data).toEqual([]);
  });

  it('lists version sets latest issue first, undated last, and files a version under the chosen set', async () => {
    const undated = await createVersionSet(client, project, ' 협의용 ');
    const older = await createVersionSet(client, project, '1차 발행', '2026-01-10');
    const newer = await createVersionSet(client, project, '2차 발행', '2026-03-02');
    expect((await listVersionSets(client, project)).map(versionSetLabel)).toEqual(['2차 발행 · 2026-03-02', '1차 발행 · 2026-01-10', '협의용']);
    const sheet = await uploadSheetVersion(client, {
      projectId: project,
      file: pdf('V-1.pdf'),
      carryForward: true,
      transport: fetchTransport,
      versionSetId: older.id,
    });
    expect(sheet.versionSetId).toBe(older.id);
    expect([undated.id, newer.id]).not.toContain(sheet.versionSetId);
  });
});
