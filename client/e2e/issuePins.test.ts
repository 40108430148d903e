// Inspection items in the drawing editor against a real server: the owner places an item by a
// click on the sheet, its pin appears there in the status colour, and choosing it from the punch
// list shows its detail.
import type { Page } from '@playwright/test';
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { FIRST_LOAD, createProject, uploadSample } from './projectSetup';

/** The colour of the canvas pixel at a page point, read from a screenshot of the canvas. */
async function pixelAt(page: Page, x: number, y: number): Promise<[number, number, number]> {
  return page.getByTestId('drawing-canvas').evaluate(
    (canvas: HTMLCanvasElement, at) => {
      const ratio = window.devicePixelRatio || 1;
      const data = canvas.getContext('2d')!.getImageData(Math.round(at.x * ratio), Math.round(at.y * ratio), 1, 1).data;
      return [data[0]!, data[1]!, data[2]!] as [number, number, number];
    },
    { x, y },
  );
}

test('an owner pins an item on the sheet from the editor and sees its pin', async ({ page, server }) => {
  test.setTimeout(120_000);
  await page.setViewportSize({ width: 1280, height: 900 });
  const email = `pins${Date.now()}@example.com`;
  await signUp(page, server.url, email, '김소장');
  const owner = await backendAs(server.url, email);
  const project = await createProject(owner.client, '마곡 현장');
  await page.reload();
  await page.getByRole('button', { name: /마곡 현장/ }).click();
  await uploadSample(page);
  await page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  const canvas = page.getByTestId('drawing-canvas');
  await expect(canvas).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);

  await page.getByRole('button', { name: /^검측/ }).click();
  const panel = page.getByRole('complementary', { name: '검측 목록' });
  await expect(panel.getByText('검측 항목이 없습니다. “핀 추가”로 도면에 검측 핀을 찍어 등록하세요.')).toBeVisible();
  await panel.getByRole('button', { name: '핀 추가' }).click();
  await expect(panel.getByRole('button', { name: '핀 위치 선택 중…' })).toBeVisible();

  // The click lands on the sheet left of the panel; the form creates the item there.
  const box = (await canvas.boundingBox())!;
  const click = { x: box.x + box.width * 0.3, y: box.y + box.height * 0.5 };
  await page.mouse.click(click.x, click.y);
  const form = page.getByRole('dialog', { name: '검측 항목 추가' });
  await expect(form.getByLabel('제목')).toBeFocused();
  await form.getByLabel('제목').fill('슬래브 하부 균열');
  await form.getByRole('combobox', { name: '우선순위' }).click();
  await page.getByRole('option', { name: '긴급' }).click();
  await form.getByLabel('제목').press('Control+Enter');
  await expect(form).toBeHidden();

  await expect(panel.getByText('1건')).toBeVisible();
  const row = panel.getByRole('button', { name: /#1 슬래브 하부 균열/ });
  await expect(row).toContainText('검측요청');
  const stored = (await owner.client.from('issues').select('page_index, pin_x, pin_y, priority').eq('project_id', project).single()).data as Record<
    string,
    number
  >;
  expect(stored).toMatchObject({ page_index: 0, priority: 'urgent' });
  expect(stored.pin_x).toBeGreaterThan(0);
  expect(stored.pin_y).toBeGreaterThan(0);

  // The pin is drawn where the click was, in the open status's red.
  const [r, g, b] = await pixelAt(page, click.x - box.x - 7, click.y - box.y); // beside the white number
  expect(r).toBeGreaterThan(200);
  expect(g).toBeLessThan(110);
  expect(b).toBeLessThan(110);
  await page.screenshot({ path: test.info().outputPath('punch-list-ko.png') });

  // Choosing the row opens its detail; a click on the pin does as well.
  await row.click();
  const detail = panel.getByRole('region', { name: /슬래브 하부 균열/ });
  await expect(detail).toBeVisible();
  // The owner watches the item and comments on it.
  await detail.getByRole('button', { name: '관전', exact: true }).click();
  await expect(detail.getByRole('button', { name: '관전 해제', exact: true })).toBeVisible();
  await detail.getByRole('textbox', { name: '코멘트 추가' }).fill('하부 보수 후 사진 부탁드립니다');
  await detail.getByRole('button', { name: '코멘트 추가' }).click();
  await expect(detail.getByText('하부 보수 후 사진 부탁드립니다')).toBeVisible();
  await expect(detail.getByRole('textbox', { name: '코멘트 추가' })).toHaveValue('');
  await panel.getByRole('button', { name: '목록으로' }).click();
  await page.getByRole('group', { name: 'KO/EN' }).getByRole('button', { name: 'EN' }).click();
  await expect(page.getByRole('complementary', { name: 'Punch List' })).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('punch-list-en.png') });
});
