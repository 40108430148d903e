// Accounts for the browser benchmarks: signing up through the form, as a user does.
export const PASSWORD = 'correct-horse-1';

/** Opens the app at `url`, signs a new account up and waits for the dashboard. */
export async function signUpInPage(page, url, email, name) {
  await page.goto(url);
  await page.getByRole('button', { name: '가입하기', exact: true }).first().click();
  await page.getByLabel('이름', { exact: true }).fill(name);
  await page.getByLabel('이메일', { exact: true }).fill(email);
  await page.getByLabel('비밀번호', { exact: true }).fill(PASSWORD);
  await page.getByLabel('비밀번호 확인', { exact: true }).fill(PASSWORD);
  await page.getByLabel('전체 동의').check();
  await page.locator('form button[type="submit"]').click();
  await page.getByRole('heading', { name: '내 프로젝트' }).waitFor();
}
