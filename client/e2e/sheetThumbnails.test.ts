// Sheet thumbnails against a real server: the card renders the uploaded PDF's first page in the
// worker, and the upload stores a thumbnail for the project cover.
import { expect, test } from './fixtures';
import { openNewProject, samplePdf } from './projectSetup';

const RENDERED = { timeout: 30_000 };

test('a sheet card shows the rendered first page, and the upload stores a thumbnail', async ({ page, server }) => {
  const email = `thumbs${Date.now()}@example.com`;
  const client = await openNewProject(page, server.url, email, '썸네일 현장');

  await page.getByRole('button', { name: '도면 업로드' }).click();
  const dialog = page.getByRole('dialog', { name: '도면 업로드' });
  await dialog.getByLabel('파일 선택').setInputFiles(samplePdf('T-1.pdf'));
  await dialog.getByRole('button', { name: '도면 업로드' }).click();

  const image = page.locator('.vd-sheet-card img.vd-sheet-thumb-image');
  await expect(image).toBeVisible(RENDERED);
  await expect(image).toHaveAttribute('src', /^data:image\/jpeg;base64,/);
  const size = await image.evaluate((img: HTMLImageElement) => [img.naturalWidth, img.naturalHeight]);
  expect(Math.max(...size)).toBeLessThanOrEqual(480);
  expect(Math.min(...size)).toBeGreaterThan(1);

  await expect
    .poll(async () => (await client.from('sheets').select('thumbnail_path').eq('name', 'T-1').single()).data?.thumbnail_path, RENDERED)
    .toMatch(/\/thumb_[0-9a-f-]+\.jpg$/);
  const { data } = await client.from('sheets').select('thumbnail_path').eq('name', 'T-1').single();
  const stored = await client.storage.from('drawings').download(data!.thumbnail_path as string);
  expect(stored.error).toBeNull();
  expect(stored.data!.type).toBe('image/jpeg');
});
