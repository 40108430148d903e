// Sign-up on a server that confirms addresses (as `make run` does): the form ends in "check your
// mail", the local mailbox page holds the link, and the link signs in — carrying an invitation that
// was waiting, even into another browser.
import type { Browser, Page } from '@playwright/test';
import { anonymousBackend, fillSignUp } from './accounts';
import { expect, test } from './fixtures';
import { confirmationLink, confirmSignUp } from '../test/harness/confirmSignUp';
import { startServer, type RunningServer } from '../test/harness/server';

let confirming: RunningServer;
let serial = 0;
const uniqueEmail = (who: string) => `${who}${Date.now()}${(serial += 1)}@example.com`;

test.beforeAll(async () => {
  confirming = await startServer({ confirmEmail: true });
});
test.afterAll(async () => {
  await confirming?.stop();
});

async function freshPage(browser: Browser): Promise<Page> {
  return (await browser.newContext()).newPage();
}

test('sign-up shows the sent state with the address; the link in the local mailbox opens the dashboard', async ({ browser }) => {
  const email = uniqueEmail('new');
  const page = await freshPage(browser);
  await page.goto(confirming.url);
  await fillSignUp(page, email, '박신입');
  await expect(page.getByRole('heading', { name: '메일을 확인하세요' })).toBeVisible();
  await expect(page.getByText(email, { exact: true })).toBeVisible();
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toHaveCount(0);
  await page.screenshot({ path: test.info().outputPath('signup-sent-ko.png') });

  const mailboxLink = page.getByRole('link', { name: '로컬 메일함 열기' });
  await expect(mailboxLink).toHaveAttribute('href', `${confirming.url}/_mail`);
  const mailbox = await freshPage(browser);
  await mailbox.goto(`${confirming.url}/_mail`);
  const mail = mailbox.getByRole('article').filter({ hasText: email });
  await expect(mail).toContainText('Veridraft 가입 확인');
  // The link from the mailbox, in the browser that signed up: it lands on the dashboard signed in.
  const link = await mail.getByRole('link').first().getAttribute('href');
  await page.goto(link!);
  await expect(page.getByRole('heading', { name: '내 프로젝트' })).toBeVisible();
});

test('the sent state reads in English too', async ({ browser }) => {
  const page = await freshPage(browser);
  await page.goto(confirming.url);
  // The shell writes its remembered language once it has started; the switch is written after that.
  await expect(page.getByRole('heading', { name: '다시 오신 걸 환영합니다' })).toBeVisible();
  await page.evaluate(() => localStorage.setItem('veridraft.shellnav.v1', JSON.stringify({ lang: 'en' })));
  await page.reload();
  await page.getByRole('button', { name: 'Sign up', exact: true }).first().click();
  const email = uniqueEmail('english');
  await page.getByLabel('Name', { exact: true }).fill('Jin');
  await page.getByLabel('Email', { exact: true }).fill(email);
  await page.getByLabel('Password', { exact: true }).fill('correct-horse-1');
  await page.getByLabel('Confirm password', { exact: true }).fill('correct-horse-1');
  await page.getByLabel('Agree to all').check();
  await page.locator('form button[type="submit"]').click();
  await expect(page.getByRole('heading', { name: 'Check your email' })).toBeVisible();
  await expect(page.getByText(email, { exact: true })).toBeVisible();
  await expect(page.getByRole('link', { name: 'Open the local mailbox' })).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('signup-sent-en.png') });
});

test('an invitation picked up before sign-up is accepted after confirming, even in another browser', async ({ browser }) => {
  test.setTimeout(90_000);
  // The owner, made and confirmed through the API.
  const ownerEmail = uniqueEmail('owner');
  const ownerApi = await anonymousBackend(confirming.url);
  expect((await ownerApi.auth.signUp({ email: ownerEmail, password: 'correct-horse-1' })).error).toBeNull();
  await ownerApi.auth.setSession(await confirmSignUp(confirming.dataDir, ownerEmail));
  const project = await ownerApi.from('projects').insert({ name: '광교 현장' }).select('id').single();
  const guestEmail = uniqueEmail('guest');
  const invitation = await ownerApi.from('invitations').insert({ project_id: project.data!.id, email: guestEmail, role: 'reviewer' }).select('token').single();
  expect(invitation.error).toBeNull();

  const guest = await freshPage(browser);
  await guest.goto(`${confirming.url}/invite/${project.data!.id}?token=${invitation.data!.token}`);
  await fillSignUp(guest, guestEmail, '최검토');
  await expect(guest.getByRole('heading', { name: '메일을 확인하세요' })).toBeVisible();

  // The mail is opened on another machine: nothing of the first browser's storage comes along.
  const link = confirmationLink(confirming.dataDir, guestEmail);
  const elsewhere = await freshPage(browser);
  await elsewhere.goto(link);
  await expect(elsewhere.getByRole('heading', { name: '광교 현장' })).toBeVisible();
  await expect(elsewhere).not.toHaveURL(/token=/);
});
