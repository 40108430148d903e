// Drawing on the editor's canvas in end-to-end tests.
import type { Page } from '@playwright/test';

/** Draws a rectangle with the rectangle tool, from `dx`, `dy` off the canvas centre. */
export async function drawRect(page: Page, dx: number, dy = 0, width = 60, height = 40) {
  const box = (await page.getByTestId('drawing-canvas').boundingBox())!;
  const x = box.x + box.width / 2 + dx;
  const y = box.y + box.height / 2 + dy;
  await page.keyboard.press('r');
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + width, y + height, { steps: 4 });
  await page.mouse.up();
}
