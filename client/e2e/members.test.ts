// Two people on one project: the owner uploads a drawing twice (the markup of v1 carried to v2),
// invites a colleague by e-mail, the colleague follows the mailed link through sign-up, lands in
// the project and sees the drawing; made a viewer, they find editing refused on screen and by the server.
import type { Browser, Page } from '@playwright/test';
import { PASSWORD, anonymousBackend, backendAs, fillSignUp, signUp } from './accounts';
import { expect, test } from './fixtures';
import { linkIn, mailsTo } from '../test/harness/mailOutbox';
import { FIRST_LOAD, createProject, uploadSample } from './projectSetup';

let serial = 0;

const uniqueEmail = (who: string) => `${who}${Date.now()}${(serial += 1)}@example.com`;

async function newPage(browser: Browser): Promise<Page> {
  const context = await browser.newContext({ permissions: ['clipboard-read', 'clipboard-write'] });
  return context.newPage();
}

async function openTab(page: Page, name: string) {
  await page.getByRole('tab', { name }).click();
}

test('an invited colleague joins through the mailed link, sees the drawing, and as a viewer cannot edit', async ({ browser, server }) => {
  test.setTimeout(150_000);
  const ownerEmail = uniqueEmail('owner');
  const guestEmail = uniqueEmail('guest');
  const owner = await newPage(browser);

  await signUp(owner, server.url, ownerEmail, '김소장');
  const ownerApi = (await backendAs(server.url, ownerEmail)).client;
  const project = await createProject(ownerApi, '판교 현장');
  const otherProject = await createProject(ownerApi, '세종 현장');
  await owner.reload();
  await owner.getByRole('button', { name: /판교 현장/ }).click();

  // v1 with one markup, then v2 of the same drawing, which carries it forward.
  const sheets = owner.getByRole('list', { name: '도면 세트' });
  await uploadSample(owner);
  await expect(sheets.getByText('A-101', { exact: true })).toBeVisible();
  const v1 = await ownerApi.from('sheets').select('id').eq('project_id', project).single();
  const marked = await ownerApi.from('markups').insert({
    sheet_id: (v1.data as { id: string }).id,
    project_id: project,
    ann_id: 'cloud-1',
    kind: 'rect',
    payload: {
      id: 'cloud-1',
      type: 'rect',
      pageIndex: 0,
      geometry: {
        type: 'rect',
        points: [
          { x: 10, y: 20 },
          { x: 110, y: 90 },
        ],
      },
      style: {},
    },
    page_index: 0,
    layer: '기본',
  });
  expect(marked.error).toBeNull();
  await uploadSample(owner, { newVersion: true });
  await expect(sheets.getByText('v2', { exact: true })).toBeVisible();
  const v2 = await ownerApi.from('sheets').select('id').eq('project_id', project).eq('is_current', true).single();
  const v2Id = (v2.data as { id: string }).id;
  const carried = await ownerApi.from('markups').select('ann_id').eq('sheet_id', v2Id);
  expect(carried.data).toHaveLength(1);

  // The invitation: the form, the pending row, its copyable link and the mailed one.
  await openTab(owner, '멤버');
  await expect(owner.getByText('1명 활성', { exact: true })).toBeVisible();
  await owner.getByLabel('초대할 이메일').fill(`  ${guestEmail} `);
  await owner.getByLabel('역할', { exact: true }).selectOption('editor');
  await owner.getByRole('button', { name: '초대 보내기' }).click();
  await expect(owner.getByText('1명 활성 · 1 대기', { exact: true })).toBeVisible();
  await expect(owner.getByLabel('초대할 이메일')).toHaveValue('');
  const guestRow = owner.getByRole('row').filter({ hasText: guestEmail });
  await expect(guestRow).toContainText('대기 중');
  await expect(guestRow).toContainText('example.com');
  await guestRow.getByRole('button', { name: '초대 링크 복사' }).click();
  await expect(guestRow.getByRole('button', { name: '복사됨' })).toBeVisible();
  const copied = await owner.evaluate(() => navigator.clipboard.readText());

  await expect.poll(() => mailsTo(server.dataDir, guestEmail).length).toBeGreaterThan(0);
  const mailed = linkIn(mailsTo(server.dataDir, guestEmail)[0]!, (url) => url.includes('/invite/'));
  expect(mailed).toBe(copied);
  expect(new URL(mailed!).pathname).toBe(`/invite/${project}`);

  // A second project's invitation waits on the guest's dashboard.
  const waiting = await ownerApi.from('invitations').insert({ project_id: otherProject, email: guestEmail, role: 'reviewer' });
  expect(waiting.error).toBeNull();

  // The guest opens the link (pointing at the drawing) signed out, signs up, and lands on the drawing.
  const guest = await newPage(browser);
  await guest.goto(`${mailed!}&sheet=${v2Id}`);
  await expect(guest).not.toHaveURL(/token=|sheet=/);
  await fillSignUp(guest, guestEmail, '이감리');
  await expect(guest.getByText('A-101 v2')).toBeVisible();
  await expect(guest.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await guest.getByRole('button', { name: '← 도면 목록' }).click();
  await expect(guest.getByRole('heading', { name: '판교 현장' })).toBeVisible();
  await expect(guest.getByRole('list', { name: '도면 세트' }).getByText('A-101', { exact: true })).toBeVisible();
  await expect(guest.getByRole('button', { name: '도면 업로드' })).toBeVisible();
  expect(await guest.evaluate(() => localStorage.getItem('veridraft.pendingInvite'))).toBeNull();

  // The dashboard offers the other invitation; accepting opens that project.
  await guest.getByRole('button', { name: '← 프로젝트 목록' }).click();
  const banner = guest.getByRole('region', { name: '받은 초대' });
  await expect(banner).toContainText('프로젝트에 검토자(으)로 초대되었습니다.');
  await banner.getByRole('button', { name: '초대 수락' }).click();
  await expect(guest.getByRole('heading', { name: '세종 현장' })).toBeVisible();

  // The owner sees the guest as an active member and makes them a viewer.
  await openTab(owner, '도면 세트');
  await openTab(owner, '멤버');
  await expect(owner.getByText('2명 활성', { exact: true })).toBeVisible();
  await owner.getByLabel('이감리의 역할').selectOption('viewer');
  await expect(owner.getByLabel('이감리의 역할')).toHaveValue('viewer');
  const guestApi = (await backendAs(server.url, guestEmail)).client;
  await expect
    .poll(
      async () =>
        (
          await guestApi
            .from('project_members')
            .select('role')
            .eq('project_id', project)
            .eq('user_id', (await guestApi.auth.getUser()).data.user!.id)
        ).data,
    )
    .toEqual([{ role: 'viewer' }]);

  // As a viewer: no upload button, the drawing opens read-only, and the server refuses writes.
  await guest.getByRole('button', { name: '← 프로젝트 목록' }).click();
  await guest.reload();
  await guest.getByRole('button', { name: /판교 현장/ }).click();
  await expect(guest.getByRole('list', { name: '도면 세트' }).getByText('A-101', { exact: true })).toBeVisible();
  await expect(guest.getByRole('button', { name: '도면 업로드' })).toHaveCount(0);
  await guest.getByRole('list', { name: '도면 세트' }).locator('.vd-sheet-open').click();
  await expect(guest.getByTestId('status-text')).toHaveText('A-101.pdf · 3쪽', FIRST_LOAD);
  await expect(guest.locator('.vd-readonly')).toBeVisible();

  const refusedMarkup = await guestApi.from('markups').insert({ sheet_id: v2Id, project_id: project, ann_id: 'viewer-1', kind: 'rect', payload: {} });
  expect(refusedMarkup.error?.code).toBe('42501');
  const refusedSheet = await guestApi.from('sheets').insert({ project_id: project, name: 'X', sheet_no: 'X-1' });
  expect(refusedSheet.error?.code).toBe('42501');
  const renamed = await guestApi.from('sheets').update({ name: 'renamed' }).eq('id', v2Id).select('id');
  expect(renamed.data ?? []).toEqual([]);
});

test('the owner manages groups, re-sends and revokes an invitation, hands over the project and leaves it', async ({ browser, server }) => {
  test.setTimeout(90_000);
  const ownerEmail = uniqueEmail('lead');
  const owner = await newPage(browser);
  await signUp(owner, server.url, ownerEmail, '박대표');
  const ownerApi = (await backendAs(server.url, ownerEmail)).client;
  const project = await createProject(ownerApi, '부산 현장');

  // A colleague who already accepted, and an invitation made elsewhere (its link token is not on this client).
  const colleagueEmail = uniqueEmail('colleague');
  const colleague = await anonymousBackend(server.url);
  expect((await colleague.auth.signUp({ email: colleagueEmail, password: PASSWORD, options: { data: { name: '최기사' } } })).error).toBeNull();
  const joined = await ownerApi.from('invitations').insert({ project_id: project, email: colleagueEmail, role: 'editor' }).select('token').single();
  expect((await colleague.rpc('accept_invitation', { p_token: (joined.data as { token: string }).token })).data).toBe(project);
  const strangerEmail = uniqueEmail('stranger');
  const pending = await ownerApi.from('invitations').insert({ project_id: project, email: strangerEmail, role: 'viewer' }).select('id,token').single();
  const strangerInvite = pending.data as { id: string; token: string };

  await owner.reload();
  await owner.getByRole('button', { name: /부산 현장/ }).click();
  await openTab(owner, '멤버');
  await expect(owner.getByText('2명 활성 · 1 대기', { exact: true })).toBeVisible();

  // Groups: add one, give it the colleague, delete it after the question.
  await owner.getByRole('button', { name: '그룹 관리' }).click();
  const dialog = owner.getByRole('dialog', { name: '멤버 그룹' });
  await dialog.getByLabel('그룹 이름 (예: 감리단)').fill('감리단');
  await dialog.getByRole('button', { name: '그룹 추가' }).click();
  const groups = dialog.getByRole('list', { name: '그룹 목록' });
  await groups.getByRole('button', { name: /^감리단 \d+명$/ }).click();
  await dialog.getByRole('checkbox', { name: '최기사' }).check();
  await expect(groups.getByRole('button', { name: /^감리단 \d+명$/ })).toContainText('1명');
  expect((await ownerApi.from('project_group_members').select('user_id').eq('project_id', project)).data).toHaveLength(1);
  await groups.getByRole('button', { name: '감리단 그룹 삭제' }).click();
  await owner.getByRole('alertdialog').getByRole('button', { name: '확인' }).click();
  await expect(dialog.getByText('그룹이 없습니다.')).toBeVisible();
  await dialog.getByRole('button', { name: '닫기' }).click();

  // The stranger's invitation: its link travels by mail, which can be sent again; then it is revoked.
  const strangerRow = owner.getByRole('row').filter({ hasText: strangerEmail });
  await expect(strangerRow.getByRole('button', { name: '초대 링크 복사' })).toHaveCount(0);
  await strangerRow.getByRole('button', { name: '초대 메일 다시 보내기' }).click();
  await expect.poll(() => mailsTo(server.dataDir, strangerEmail).length).toBe(1);
  await strangerRow.getByRole('button', { name: '내보내기' }).click();
  await expect(strangerRow).toHaveCount(0);
  await expect(owner.getByText('2명 활성', { exact: true })).toBeVisible();
  expect((await ownerApi.from('invitations').select('status').eq('id', strangerInvite.id).single()).data).toEqual({ status: 'revoked' });

  // Handing over: after the question the owner shows as editor at once and loses the owner's tools.
  const colleagueRow = owner.getByRole('row').filter({ hasText: colleagueEmail });
  await colleagueRow.getByRole('button', { name: '이 멤버에게 프로젝트 오너를 넘깁니다 (나는 편집자로 강등)' }).click();
  await owner.getByRole('alertdialog').getByRole('button', { name: '양도' }).click();
  const ownRow = owner.getByRole('row').filter({ hasText: ownerEmail });
  await expect(ownRow).toContainText('편집자');
  await expect(colleagueRow).toContainText('소유자');
  await expect(owner.getByText('소유자만 멤버와 권한을 관리할 수 있습니다')).toBeVisible();
  await expect(owner.getByRole('button', { name: '내보내기' })).toHaveCount(0);
  // The list changes first; the server's transfer follows.
  const colleagueId = (await colleague.auth.getUser()).data.user!.id;
  await expect.poll(async () => (await colleague.from('projects').select('owner_id').eq('id', project).single()).data).toEqual({ owner_id: colleagueId });

  // Leaving returns to the dashboard without the project.
  await ownRow.getByRole('button', { name: '나가기' }).click();
  await owner.getByRole('alertdialog').getByRole('button', { name: '나가기 확인' }).click();
  await expect(owner.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
  await expect(owner.getByText('아직 프로젝트가 없습니다.')).toBeVisible();

  // A revoked link and one for another address are refused with the server's reason.
  const otherInvite = await colleague
    .from('invitations')
    .insert({ project_id: project, email: uniqueEmail('someone'), role: 'viewer' })
    .select('token')
    .single();
  for (const [token, reason] of [
    [strangerInvite.token, '취소된 초대입니다'],
    [(otherInvite.data as { token: string }).token, '다른 이메일 주소로 보낸 것입니다'],
  ] as const) {
    await owner.goto(`${server.url}/invite/${project}?token=${encodeURIComponent(token)}`);
    // The toast itself, not the screen reader's copy of its text.
    await expect(owner.locator('.vd-toast').getByText(reason, { exact: false })).toBeVisible();
    await expect(owner.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
    expect(await owner.evaluate(() => localStorage.getItem('veridraft.pendingInvite'))).toBeNull();
  }
});
