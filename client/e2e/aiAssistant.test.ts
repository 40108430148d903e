// The AI assistant in the drawing editor against a real server. Without a model the estimator is
// answered by the server's built-in analyser (scale from the title block, the plan's rooms), the
// model routes say an AI connection is needed, and the calculators work; with a loopback fake of a
// chat-completions model, a review's findings are accepted as a markup and promoted to an
// inspection item, and a question from the command bar is answered.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Page } from '@playwright/test';
import { startServer, type RunningServer } from '../test/harness/server';
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { FIRST_LOAD, createProject, uploadSample } from './projectSetup';

async function openSampleSheet(page: Page, url: string, email: string) {
  await page.setViewportSize({ width: 1440, height: 960 });
  await signUp(page, url, email, '김소장');
  const owner = await backendAs(url, email);
  await createProject(owner.client, '상암 현장');
  await page.reload();
  await page.getByRole('button', { name: /상암 현장/ }).click();
  await uploadSample(page);
  await page.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
  return owner;
}

test('without a model: the built-in analyser proposes the plan’s rooms, the calculators work', async ({ page, server }) => {
  test.setTimeout(180_000);
  await openSampleSheet(page, server.url, `ai-builtin${Date.now()}@example.com`);
  await page.getByTestId('ai-toggle').click();
  const panel = page.getByTestId('ai-panel');
  await expect(panel.getByText('AI 도면 분석 (베타)')).toBeVisible();
  await panel.getByRole('button', { name: 'AI로 도면 분석' }).click();
  await expect(panel.getByText('내장 분석기가 답했습니다', { exact: false })).toBeVisible({ timeout: 30_000 });
  await panel.getByRole('button', { name: /축척 후보: 1:100 \(표제란 · 신뢰도 70%\)/ }).click();
  await expect(page.getByText('축척 1:100', { exact: false }).first()).toBeVisible();
  await expect(panel.getByText('측정 영역 6곳 검출됨')).toBeVisible();
  await panel.getByRole('button', { name: '모두 표시' }).click();
  await panel.getByRole('button', { name: 'AI에게 물량 제안받기' }).click();
  const card = panel.getByTestId('ai-proposal');
  // The largest room, a bedroom of 12 m × 12 m between wall centre lines, at the default 0.24 m slab.
  await expect(card).toContainText(/콘크리트 물량 제안 · 침실 [12]/);
  await expect(card).toContainText(/14[34]\.\d\d ㎡/);
  await page.screenshot({ path: test.info().outputPath('ai-estimate-ko.png') });
  await card.getByRole('button', { name: '수락' }).click();
  await expect(panel.getByText('수락됨')).toBeVisible();
  const stored = await page.evaluate(() =>
    window
      .veridraftEditor!.annotations()
      .filter((a) => a.type === 'ai-suggestion')
      .map((a) => a.label),
  );
  expect(stored).toHaveLength(1);
  expect(stored[0]).toMatch(/^침실 [12] · 14[34]\.\d\d ㎡ · 3[45]\.\d\d ㎥$/);

  // The review tab tells the user that no AI is connected, in words for a user.
  await panel.getByRole('tab', { name: '검토' }).click();
  await panel.getByRole('button', { name: '현재 도면 검토' }).click();
  await expect(panel.getByText('AI 연결이 필요합니다')).toBeVisible();
  await expect(panel.getByText('관리자에게', { exact: false })).toBeVisible();

  await panel.getByRole('tab', { name: '계산' }).click();
  await expect(panel.getByTestId('ai-calc-weight')).toContainText('39.8');
  await expect(panel.getByText('W = 10 m × 3.98 kg/m')).toBeVisible();
  await panel.getByRole('radio', { name: '피복 대조' }).click();
  await expect(panel.getByText('기준 이상 (판정 아님, 확인 요망)')).toBeVisible();
  await panel.getByLabel('도면 표기 피복 (mm)').fill('35');
  await expect(panel.getByText('기준 미만 (확인 요망)')).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('ai-calc-ko.png') });

  // In English the panel's frame and the estimator are translated; the calculators stay Korean.
  await inEnglish(page);
  await page.getByTestId('ai-toggle').click();
  await expect(panel.getByText('AI drawing analysis (beta)')).toBeVisible();
  await expect(panel.getByRole('tab', { name: 'Calc' })).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('ai-estimate-en.png') });
  await panel.getByRole('tab', { name: 'Review' }).click();
  await panel.getByRole('button', { name: '현재 도면 검토' }).click();
  await expect(panel.getByText('AI connection required')).toBeVisible();
  await expect(panel.getByText('Ask your administrator', { exact: false })).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('ai-no-connection-en.png') });
});

/** Switches the interface to English and reloads the sheet the page shows. */
async function inEnglish(page: Page) {
  await page.evaluate(() => {
    const key = 'veridraft.shellnav.v1';
    localStorage.setItem(key, JSON.stringify({ ...(JSON.parse(localStorage.getItem(key) ?? '{}') as object), lang: 'en' }));
  });
  await page.reload();
  await expect(page.getByTestId('drawing-canvas')).toHaveAttribute('data-rendered-page', '0', FIRST_LOAD);
}

test.describe('with a model', () => {
  let fake: Server;
  let aiServer: RunningServer;
  const asked: string[] = [];
  test.beforeAll(async () => {
    fake = createServer((request, response) => {
      let body = '';
      request.on('data', (chunk: Buffer) => (body += chunk.toString()));
      request.on('end', () => {
        const system = JSON.stringify(JSON.parse(body).messages?.[0]?.content ?? '');
        asked.push(system.includes('Review the drawing') ? 'review' : 'question');
        const content = system.includes('Review the drawing')
          ? {
              findings: [
                {
                  region: [
                    { x: 0.3, y: 0.3 },
                    { x: 0.45, y: 0.3 },
                    { x: 0.45, y: 0.45 },
                    { x: 0.3, y: 0.45 },
                  ],
                  category: 'missing',
                  severity: 'error',
                  description: '침실 1 출입문 치수 누락',
                  confidence: 0.72,
                  evidence: { summary: '문 기호는 있으나 폭 표기가 없음', sources: [{ label: '도면', value: 'A-101' }] },
                  requiresEngineerReview: false,
                },
                { region: [{ x: 2, y: 0 }], category: 'missing', severity: 'error', description: 'off the page', confidence: 0.9 },
              ],
            }
          : { answer: { answer: '출입문은 세 곳입니다.', confidence: 0.64, locations: [{ point: { x: 0.4, y: 0.4 }, label: 'D1' }] } };
        response.writeHead(200, { 'content-type': 'application/json' });
        response.end(JSON.stringify({ choices: [{ message: { role: 'assistant', content: JSON.stringify(content) } }] }));
      });
    });
    await new Promise<void>((resolve) => fake.listen(0, '127.0.0.1', resolve));
    const { port } = fake.address() as AddressInfo;
    aiServer = await startServer({
      args: [
        '--max-connections-per-address',
        '1000',
        '--ai-url',
        `http://127.0.0.1:${port}/v1/chat/completions`,
        '--ai-key',
        'sk-e2e',
        '--ai-model',
        'fake-vision',
      ],
    });
  });
  test.afterAll(async () => {
    await aiServer?.stop();
    await new Promise<void>((resolve) => fake.close(() => resolve()));
  });

  test('a review finding is accepted and promoted, and a question is answered on the drawing', async ({ page }) => {
    test.setTimeout(180_000);
    const owner = await openSampleSheet(page, aiServer.url, `ai-model${Date.now()}@example.com`);
    await page.getByRole('textbox', { name: 'AI 명령' }).fill('출입문 누락 확인해줘');
    await page.getByRole('textbox', { name: 'AI 명령' }).press('Enter');
    const panel = page.getByTestId('ai-panel');
    const finding = panel.getByTestId('ai-finding');
    await expect(finding).toHaveCount(1);
    await expect(finding).toContainText('침실 1 출입문 치수 누락');
    await expect(panel.getByRole('tab', { name: '검토 1' })).toBeVisible();
    await finding.getByRole('button', { name: '수락' }).click();
    await expect(finding).toContainText('수락됨 — 마크업으로 추가됨');
    await finding.getByRole('button', { name: '사안 생성' }).click();
    await expect(page.getByText('사안 #1 생성됨 (AI 검토에서 승격 · 핀 배치)')).toBeVisible();
    const issue = (await owner.client.from('issues').select('title, priority, page_index').single()).data as Record<string, unknown>;
    expect(issue).toMatchObject({ title: '[누락] 침실 1 출입문 치수 누락', priority: 'high', page_index: 0 });
    await page.screenshot({ path: test.info().outputPath('ai-review-ko.png') });

    await page.getByRole('textbox', { name: 'AI 명령' }).fill('출입문은 몇 곳인가요?');
    await page.getByRole('button', { name: '보내기' }).click();
    await expect(panel.getByText('출입문은 세 곳입니다.')).toBeVisible();
    await expect(panel.getByRole('tab', { name: '질문 1' })).toBeVisible();
    expect(asked).toEqual(['review', 'question']);
    await page.screenshot({ path: test.info().outputPath('ai-qa-ko.png') });
  });
});
