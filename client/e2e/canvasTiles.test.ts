// The editor canvas copies the page and its markups from tiles drawn once per zoom; after edits,
// pans and zooms the picture must be exactly what drawing everything afresh gives.
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';

const samples = fileURLToPath(new URL('../../assets/samples/', import.meta.url));

function markups(count: number) {
  const kinds = [
    { type: 'rect', geometry: 'rect', style: { strokeColor: '#2563EB', fillColor: 'rgba(37,99,235,0.1)' }, label: null },
    { type: 'text', geometry: 'point', style: { fontSize: 14 }, label: '확인 필요 Check' },
    { type: 'callout', geometry: 'polygon', style: { strokeColor: '#0e9f6e', fontSize: 14 }, label: '누수 의심 구간' },
    { type: 'arrow', geometry: 'line', style: { strokeColor: '#0e9f6e', arrowhead: true }, label: null },
  ];
  return Array.from({ length: count }, (_, i) => {
    const kind = kinds[i % kinds.length]!;
    const x = 40 + ((i * 137) % 2200);
    const y = 40 + ((i * 89) % 1500);
    const points =
      kind.geometry === 'point'
        ? [{ x, y }]
        : kind.type === 'callout'
          ? [
              { x, y },
              { x: x + 20, y: y - 40 },
              { x: x + 110, y: y - 10 },
            ]
          : [
              { x, y },
              { x: x + 50, y },
              { x: x + 50, y: y + 30 },
              { x, y: y + 30 },
            ];
    return {
      id: `tile_${i}`,
      type: kind.type,
      source: 'user',
      status: 'active',
      pageIndex: 0,
      fileId: 'f0',
      geometry: { type: kind.geometry, points },
      style: kind.style,
      label: kind.label,
      createdAt: '2026-01-01T00:00:00.000Z',
      updatedAt: '2026-01-01T00:00:00.000Z',
    };
  });
}

/**
 * The canvas drawn from tiles and drawn directly are the same picture. Paths clipped at a tile's
 * edge may anti-alias a shade differently there, so pixels count as different only by a clear
 * margin; a stale or missing markup differs in hundreds of them.
 */
async function expectTilesMatchDirectDrawing(page: Page) {
  const canvas = page.getByTestId('drawing-canvas');
  const differing = () =>
    canvas.evaluate(async (element: HTMLCanvasElement) => {
      const frame = async (direct: boolean) => {
        if (direct) element.dataset.directDraw = '';
        else delete element.dataset.directDraw;
        // Any pointer movement asks for a frame; this one is far from every markup.
        element.dispatchEvent(new PointerEvent('pointermove', { clientX: -500, clientY: -500 }));
        for (let i = 0; i < 3; i += 1) await new Promise(requestAnimationFrame);
        return element.getContext('2d')!.getImageData(0, 0, element.width, element.height).data;
      };
      const tiled = await frame(false);
      const direct = await frame(true);
      await frame(false);
      let count = 0;
      for (let i = 0; i < tiled.length; i += 4) {
        const d = Math.max(Math.abs(tiled[i]! - direct[i]!), Math.abs(tiled[i + 1]! - direct[i + 1]!), Math.abs(tiled[i + 2]! - direct[i + 2]!));
        if (d > 64) count += 1;
      }
      return count;
    });
  // Tiles still being drawn show through for a few frames; a stale tile never goes away.
  await expect.poll(differing, { timeout: 10_000 }).toBeLessThanOrEqual(20);
}

test('the tiled canvas shows what drawing everything afresh shows, after edits, pans and zooms', async ({ page, server }) => {
  await page.goto(`${server.url}/editor`);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'PDF 열기' }).first().click();
  await (await chooser).setFiles(`${samples}architectural-plan.pdf`);
  const canvas = page.getByTestId('drawing-canvas');
  await expect(canvas).toHaveAttribute('data-rendered-page', '0', { timeout: 30_000 });
  const list = markups(400);
  await page.evaluate((records) => window.veridraftEditor!.applyBatch(records.map((annotation) => ({ op: 'add', annotation }) as never)), list);
  await page.mouse.move(5, 5);
  await expectTilesMatchDirectDrawing(page);

  // One markup moved, one deleted, one relabelled: only their tiles are drawn again.
  await page.evaluate(() => {
    window.veridraftEditor!.applyBatch([
      {
        op: 'update',
        id: 'tile_8',
        changes: {
          geometry: {
            type: 'rect',
            points: [
              { x: 600, y: 600 },
              { x: 700, y: 600 },
              { x: 700, y: 660 },
              { x: 600, y: 660 },
            ],
          },
        },
      },
      { op: 'delete', id: 'tile_12' },
    ] as never);
  });
  await expectTilesMatchDirectDrawing(page);
  await page.evaluate(() => {
    window.veridraftEditor!.applyBatch([{ op: 'update', id: 'tile_1', changes: { label: '확인 필요 Check, 또 확인' } }] as never);
  });
  await expectTilesMatchDirectDrawing(page);

  // A pan by whole and by fractional pixels, then a zoom step.
  const box = (await canvas.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(40, 25);
  await expectTilesMatchDirectDrawing(page);
  await page.keyboard.press('Control+Equal');
  await page.mouse.wheel(-13, 7);
  await expectTilesMatchDirectDrawing(page);
});
