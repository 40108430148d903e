// Link pages (external response, shared sheet, supplier quote) replace the shell; their views come later.
import { useT } from '../i18n/i18n';
import type { LinkPage } from '../routes/linkPages';

export function LinkPagePlaceholder({ page }: { page: LinkPage }) {
  const t = useT();
  return (
    <main className="vd-link-page" data-link-page={page.kind}>
      <h1>{t('app.name')}</h1>
      <p>{t('shell.linkPageLater')}</p>
    </main>
  );
}
