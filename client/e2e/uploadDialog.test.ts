// The upload dialog against a real server: kept and de-duplicated files, a "new drawing" named like
// an existing one asked about, a version set added inline, the carry-forward preview in update
// mode, and the new version filed under the set.
import { expect, test } from './fixtures';
import { SAMPLE, openNewProject, samplePdf as sample } from './projectSetup';

test('update mode previews the carry-forward and files the new version under a version set added inline', async ({ page, server }) => {
  const email = `dialog${Date.now()}@example.com`;
  const client = await openNewProject(page, server.url, email, '대화상자 현장');

  const dialog = page.getByRole('dialog', { name: '도면 업로드' });
  await page.getByRole('button', { name: '도면 업로드' }).click();
  const chooser = dialog.getByLabel('파일 선택');
  await chooser.setInputFiles([sample('A-101.pdf'), { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('x') }]);
  await chooser.setInputFiles([sample('A-101.pdf')]);
  const files = dialog.locator('.vd-upload-files li');
  await expect(files).toHaveCount(1);
  await expect(files).toContainText(`A-101.pdf ${Math.round(SAMPLE.length / 1024)} KB`);
  await dialog.getByRole('button', { name: '도면 업로드' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.locator('.vd-sheet-card')).toHaveCount(1);

  // The same name as a "new drawing" would become the next version of A-101: it asks first.
  await page.getByRole('button', { name: '도면 업로드' }).click();
  await chooser.setInputFiles([sample('A-101.pdf')]);
  await dialog.getByRole('button', { name: '도면 업로드' }).click();
  const ask = page.getByRole('alertdialog', { name: '이미 있는 도면입니다' });
  await expect(ask).toContainText('A-101 — 같은 이름의 도면이 있어');
  await ask.getByRole('button', { name: '취소' }).click();
  await expect(dialog).toBeVisible();
  await dialog.getByRole('button', { name: '취소' }).click();
  expect((await client.from('sheets').select('id').eq('sheet_no', 'A-101')).data).toHaveLength(1);

  await page.getByRole('button', { name: '도면 업로드' }).click();
  await dialog.getByLabel('기존 도면 갱신').check();
  await chooser.setInputFiles([sample('A-101.pdf')]);
  await expect(dialog.getByText('0개 마크업을 이어받습니다')).toBeVisible();

  await dialog.getByRole('button', { name: '+ 버전 세트 추가' }).click();
  await dialog.getByLabel('버전 세트 이름').fill('2차 발행');
  await dialog.getByLabel('발행일 (선택)').fill('2026-03-02');
  await dialog.getByRole('button', { name: '추가', exact: true }).click();
  await expect(dialog.getByRole('combobox', { name: /^버전 세트/ })).toHaveValue(/.+/);
  await expect(dialog.getByRole('combobox', { name: /^버전 세트/ }).locator('option:checked')).toHaveText('2차 발행 · 2026-03-02');

  await dialog.getByRole('button', { name: '도면 업로드' }).click();
  await expect(page.getByText('v2', { exact: true })).toBeVisible();
  const { data } = await client.from('sheets').select('version_no, version_set_id').eq('sheet_no', 'A-101').order('version_no');
  const [set] = (await client.from('version_sets').select('id')).data ?? [];
  expect(data).toEqual([
    { version_no: 1, version_set_id: null },
    { version_no: 2, version_set_id: set!.id },
  ]);
});
