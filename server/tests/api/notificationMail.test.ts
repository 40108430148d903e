// The e-mail digest of unread notifications: one mail per user who has not turned it off, sent
// through the mailer (here the outbox), and each row mailed once.
import { expect, it } from 'vitest';
import { mailsTo } from '../../../client/test/harness/mailOutbox';
import { projectTeam, sheetIn, useBackend } from './fixture';

const backend = useBackend({ args: ['--notification-mail-seconds', '1'] });

it('mails unread notifications to those who want them, once', async () => {
  const team = await projectTeam(backend);
  const sheet = await sheetIn(team.owner, team.project);
  // The viewer turned e-mail notifications off.
  expect(
    (
      await team.viewer.client.auth.updateUser({
        data: { email_notifications: false },
      })
    ).error,
  ).toBeNull();
  await team.owner.client.from('sheet_comments').insert({
    project_id: team.project,
    sheet_id: sheet,
    body: `@[Editor](${team.editor.id}) @[Viewer](${team.viewer.id}) 확인`,
  });

  await expect
    .poll(() => mailsTo(backend.server.dataDir, team.editor.email).length, {
      timeout: 10_000,
    })
    .toBe(1);
  const mail = mailsTo(backend.server.dataDir, team.editor.email)[0]!;
  expect(mail).toContain('You were mentioned');
  await new Promise((resolve) => setTimeout(resolve, 2500));
  expect(mailsTo(backend.server.dataDir, team.editor.email)).toHaveLength(1);
  expect(mailsTo(backend.server.dataDir, team.viewer.email)).toHaveLength(0);
});
