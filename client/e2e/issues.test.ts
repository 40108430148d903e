// Inspection items in the project's "검측" tab: an editor pins items through the server, a reviewer
// filters and sorts the list in the browser, decides a re-inspection, and the editor hears of it;
// an item assigned to the reviewer opens from the bell.
import { PASSWORD, anonymousBackend, backendAs, signUp } from './accounts';
import { expect, test } from './fixtures';
import { addMember, createProject } from './projectSetup';

test('a reviewer decides a re-inspection in the issues tab; the activity and the notification follow', async ({ page, server }) => {
  test.setTimeout(120_000);
  await page.setViewportSize({ width: 1280, height: 860 });
  const stamp = Date.now();
  const editorEmail = `editor${stamp}@example.com`;
  const reviewerEmail = `reviewer${stamp}@example.com`;

  // The editor's account and project, made in Node; the reviewer signs up in the browser.
  const signedUp = await (await anonymousBackend(server.url)).auth.signUp({ email: editorEmail, password: PASSWORD, options: { data: { name: '김편집' } } });
  expect(signedUp.error).toBeNull();
  const editor = await backendAs(server.url, editorEmail);
  await signUp(page, server.url, reviewerEmail, '박검토');
  const reviewer = await backendAs(server.url, reviewerEmail);

  const project = await createProject(editor.client, '판교 현장');
  await addMember(editor.client, project, reviewer.id, 'reviewer');
  const sheet = await editor.client.from('sheets').insert({ project_id: project, name: 'A-101', sheet_no: 'A-101', version_no: 1 }).select('id').single();
  expect(sheet.error).toBeNull();
  const create = async (title: string, priority: string, due: string | null, assignee: string | null = null) => {
    const made = await editor.client.rpc('create_issue', {
      p_sheet: (sheet.data as { id: string }).id,
      p_page: 0,
      p_x: 100,
      p_y: 200,
      p_title: title,
      p_desc: null,
      p_priority: priority,
      p_assignee: assignee,
      p_due: due,
    });
    expect(made.error).toBeNull();
    return made.data as { id: string; status: string };
  };
  const crack = await create('슬래브 하부 균열', 'urgent', '2026-01-05');
  await create('창호 실링 누락', 'low', null);
  await create('기둥 피복 부족', 'high', '2030-06-01');
  for (const [to, from] of [
    ['inProgress', 'open'],
    ['ready', 'inProgress'],
  ]) {
    expect((await editor.client.rpc('set_issue_status', { p_id: crack.id, p_status: to, p_expected: from })).error).toBeNull();
  }

  await page.reload();
  await page.getByRole('button', { name: /판교 현장/ }).click();
  await page.getByRole('tab', { name: '검측' }).click();
  const table = page.getByRole('table', { name: '검측 목록' });
  await expect(table.getByRole('row')).toHaveCount(4);

  // Sorting by due date keeps the item without one last; the overdue filter keeps the crack only.
  await table.getByRole('button', { name: /기한/ }).click();
  await expect(table.getByRole('row').nth(3)).toContainText('창호 실링 누락');
  await table.getByRole('button', { name: /기한/ }).click();
  await expect(table.getByRole('row').nth(1)).toContainText('기둥 피복 부족');
  await expect(table.getByRole('row').nth(3)).toContainText('창호 실링 누락');
  await page.getByLabel('기한 초과', { exact: true }).check();
  await expect(page.getByText('3건 중 1건')).toBeVisible();
  await expect(table.getByRole('row')).toHaveCount(2);
  await page.screenshot({ path: test.info().outputPath('issues-ko.png') });

  // The reviewer fails the re-inspection: the item goes back to open with round 1.
  await table.getByRole('button', { name: '슬래브 하부 균열' }).click();
  const detail = page.getByRole('region', { name: /슬래브 하부 균열/ });
  await expect(detail.getByRole('button', { name: '완료 처리' })).toBeEnabled();
  await detail.getByRole('button', { name: '재검측 불합격' }).click();
  await expect(detail.getByText('재검측 1회차')).toBeVisible();
  await expect(detail.getByText('박검토 · 재검측 불합격 (1회차)')).toBeVisible();
  await expect(detail.getByRole('button', { name: '시정조치 시작' })).toBeDisabled();
  await page.screenshot({ path: test.info().outputPath('issue-detail-ko.png') });

  // A large photo keeps its original and gets a 1600 px display copy; it moves to "보수후" in place.
  // An SVG is not a photo: the server refuses it and nothing stays behind.
  const jpeg = await page.evaluate(async () => {
    const canvas = new OffscreenCanvas(3200, 2400);
    const context = canvas.getContext('2d')!;
    context.fillStyle = 'gray';
    context.fillRect(0, 0, 3200, 2400);
    return [...new Uint8Array(await (await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.7 })).arrayBuffer())];
  });
  await detail.getByLabel('사진 추가').setInputFiles({ name: 'crack.jpg', mimeType: 'image/jpeg', buffer: Buffer.from(jpeg) });
  await expect(detail.getByRole('region', { name: '일반' }).getByRole('img')).toHaveCount(1);
  const photos = async () => (await editor.client.from('issue_photos').select('width, height, inline_path, phase').eq('issue_id', crack.id)).data;
  expect(await photos()).toEqual([{ width: 1600, height: 1200, inline_path: expect.stringMatching(/_inline\.jpg$/), phase: null }]);
  await detail.getByRole('combobox', { name: '일반 1 사진 구분' }).click();
  await page.getByRole('option', { name: '보수후' }).click();
  await expect(detail.getByRole('region', { name: '보수후' }).getByRole('img')).toHaveCount(1);
  await expect(detail.getByRole('region', { name: '일반' })).toHaveCount(0);
  await detail
    .getByLabel('사진 추가')
    .setInputFiles({ name: 'x.svg', mimeType: 'image/svg+xml', buffer: Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>') });
  await expect(detail.getByRole('alert')).toHaveText('JPEG, PNG, WebP, GIF, BMP 사진만 올릴 수 있습니다.');
  expect(await photos()).toHaveLength(1);
  const kept = await editor.client.storage.from('drawings').list(project);
  expect((kept.data ?? []).filter((o) => o.name.startsWith(`issue_${crack.id}`)).map((o) => o.name.split('.').pop())).toEqual(expect.arrayContaining(['jpg']));
  expect((kept.data ?? []).some((o) => o.name.endsWith('.svg'))).toBe(false);
  await page.screenshot({ path: test.info().outputPath('issue-photos-ko.png') });

  const heard = await editor.client.from('notifications').select('kind, issue_id').eq('issue_id', crack.id);
  expect(heard.data).toEqual([{ kind: 'status', issue_id: crack.id }]);

  // An item assigned to the reviewer: the notification opens its detail, even from another item's.
  await create('배수 구배 불량', 'normal', null, reviewer.id);
  await page.getByRole('button', { name: '알림' }).click();
  const assignment = page.getByRole('dialog', { name: '알림' }).getByRole('listitem').filter({ hasText: '배수 구배 불량' });
  await assignment.getByRole('button').first().click();
  const assigned = page.getByRole('region', { name: /배수 구배 불량/ });
  await expect(assigned).toBeVisible();
  // As its assignee the reviewer edits the fields; only what changed is written.
  await assigned.getByRole('button', { name: '편집' }).click();
  await assigned.getByLabel('제목').fill('  배수 구배 불량 (재시공) ');
  await assigned.getByLabel('기한').fill('2030-02-01');
  await assigned.getByRole('button', { name: '저장' }).click();
  await expect(assigned.getByRole('heading', { level: 2 })).toHaveText('#4 배수 구배 불량 (재시공)');
  await expect(assigned.getByText('박검토 · 기한 변경')).toBeVisible();
  const edited = await editor.client.from('issues').select('title, due_date, priority').eq('project_id', project).eq('assignee', reviewer.id).single();
  expect(edited.data).toEqual({ title: '배수 구배 불량 (재시공)', due_date: '2030-02-01', priority: 'normal' });

  // Inspection types: the assignee picks one of the editor's types; only editors see the manager.
  // (A reload keeps the open project.)
  const reopenAssigned = async () => {
    await page.reload();
    await page.getByRole('tab', { name: '검측' }).click();
    await page.getByRole('table', { name: '검측 목록' }).getByRole('button', { name: '배수 구배 불량 (재시공)' }).click();
  };
  expect((await editor.client.from('issue_stamps').insert({ project_id: project, code: ' ab ', label: '방수' })).error).toBeNull();
  await reopenAssigned();
  const types = assigned.getByRole('group', { name: '검측유형' });
  await expect(types.getByRole('button')).toHaveText(['유형 없음', 'AB 방수']);
  await expect(assigned.getByRole('button', { name: '검측유형 관리' })).toHaveCount(0);
  await types.getByRole('button', { name: 'AB 방수' }).click();
  await expect(types.getByRole('button', { name: 'AB 방수' })).toHaveAttribute('aria-pressed', 'true');
  const typeRow = await editor.client.from('issue_stamps').select('id').eq('project_id', project).single();
  expect((await editor.client.from('issues').select('stamp_id').eq('project_id', project).eq('assignee', reviewer.id).single()).data).toEqual({
    stamp_id: (typeRow.data as { id: string }).id,
  });
  expect((await editor.client.from('project_members').update({ role: 'editor' }).eq('project_id', project).eq('user_id', reviewer.id)).error).toBeNull();
  await reopenAssigned();
  await assigned.getByRole('button', { name: '검측유형 관리' }).click();
  const manager = page.getByRole('dialog', { name: '검측유형' });
  await manager.getByLabel('코드').fill('abcd');
  await manager.getByLabel('이름').fill('구조');
  await manager.getByRole('button', { name: '추가' }).click();
  await expect(manager.getByRole('alert')).toHaveText('코드는 1~3자여야 합니다.');
  await manager.getByLabel('코드').fill(' s t ');
  await manager.getByLabel('이름').press('Enter');
  await expect(manager.getByRole('listitem')).toHaveText([/AB\s*방수/, /ST\s*구조/]);
  await page.screenshot({ path: test.info().outputPath('issue-types-ko.png') });
  await manager.getByRole('button', { name: 'AB 삭제' }).click();
  await page
    .getByRole('alertdialog')
    .getByRole('button', { name: /삭제|확인/ })
    .click();
  await expect(manager.getByRole('listitem')).toHaveText([/ST\s*구조/]);
  await manager.getByRole('button', { name: '닫기' }).last().click();
  await expect(types.getByRole('button')).toHaveText(['유형 없음', 'ST 구조']);

  await page.getByRole('group', { name: 'KO/EN' }).getByRole('button', { name: 'EN' }).click();
  await assigned.getByRole('button', { name: 'Back to list' }).click();
  await expect(page.getByRole('table', { name: 'Punch List' })).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('issues-en.png') });
});
