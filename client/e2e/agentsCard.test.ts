// The profile page's API token card: an Agent is made and granted a project, a token is issued and
// shown once with the assistant configuration, the token reaches the MCP endpoint and the call is
// in the ledger, and revoking it stops it. Screenshots in Korean and English for a look.
import { backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { createProject } from './projectSetup';

test('an Agent gets a project and a token that is shown once and works until revoked', async ({ page, server }, testInfo) => {
  test.setTimeout(120_000);
  await page.setViewportSize({ width: 1280, height: 1600 });
  const email = `agents${Date.now()}@example.com`;
  await signUp(page, server.url, email, '김소장');
  const { client } = await backendAs(server.url, email);
  const project = await createProject(client, '판교 현장');
  await page.goto(`${server.url}/profile`);

  const card = page.getByRole('region', { name: 'API 토큰 · Agent' });
  await expect(card.getByText('아직 Agent가 없습니다. 먼저 Agent를 만드세요.')).toBeVisible();
  await card.getByLabel('Agent 이름 (예: my-laptop-cli)').fill('my-laptop-cli');
  await card.getByRole('button', { name: 'Agent 생성' }).click();
  await expect(page.getByText('Agent가 생성되었습니다', { exact: true })).toBeVisible();
  await expect(card.getByText('부여된 프로젝트가 없습니다.')).toBeVisible();
  await card.getByLabel('프로젝트 선택').selectOption({ label: '판교 현장' });
  await card.getByRole('button', { name: '권한 부여' }).click();
  await expect(card.getByRole('button', { name: '회수' })).toBeVisible();

  await card.getByLabel('토큰 이름').fill('ci-readonly');
  await card.getByRole('button', { name: '토큰 발급' }).click();
  const window = page.getByRole('dialog', { name: '새 API 토큰' });
  await expect(window.getByText('이 토큰은 지금 한 번만 표시됩니다.', { exact: false })).toBeVisible();
  const token = (await window.getByTestId('new-token').textContent())!.trim();
  expect(token).toMatch(/^vdt_/);
  await expect(window.locator('pre')).toContainText(`${server.url}/mcp`);
  await expect(window.locator('pre')).not.toContainText('npx');
  await page.screenshot({ path: testInfo.outputPath('token-window-ko.png') });

  const call = await fetch(`${server.url}/mcp`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'tools/call', params: { name: 'list_projects', arguments: {} } }),
  });
  const answer = (await call.json()) as { result: { structuredContent: { projects: Array<{ id: string }> } } };
  expect(answer.result.structuredContent.projects.map((p) => p.id)).toEqual([project]);

  await window.getByRole('button', { name: '확인' }).click();
  await expect(window).toBeHidden();
  const tokens = card.getByRole('list', { name: '발급된 토큰' });
  await expect(tokens.getByText('활성')).toBeVisible();
  await expect(card.getByRole('cell', { name: 'list_projects' })).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('agents-card-ko.png'), fullPage: true });

  await tokens.getByRole('button', { name: '폐기' }).click();
  await page.getByRole('alertdialog').getByRole('button', { name: '확인' }).click();
  await expect(tokens.getByText('폐기됨')).toBeVisible();
  const refused = await fetch(`${server.url}/mcp`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ jsonrpc: '2.0', id: 2, method: 'tools/list' }),
  });
  expect(refused.status).toBe(401);

  await page.getByRole('group', { name: 'KO/EN' }).first().getByRole('button', { name: 'EN' }).click();
  await expect(page.getByRole('region', { name: 'API tokens & Agents' }).getByText('Revoked')).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('agents-card-en.png'), fullPage: true });
});
