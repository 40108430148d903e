// The page of a share link ("/share/<token>"): the sheet and its published markups in the editor,
// read-only and without an account, with a way to log in and edit.
import { AlertTriangle } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { backendSettingsInUse } from '../../core/backend/backendClient';
import { useT } from '../../core/i18n/i18n';
import { pathFor } from '../../core/routes/routeCodec';
import { openSharedSheet, type SharedSheet } from '../../notify/shareLinks';
import { readMarkupRows } from '../../sync/markupRows';
import { EditorView } from '../../views/EditorView';
import '../../notify/notify.css';

function goToLogin() {
  window.location.assign(pathFor({ route: 'auth' }));
}

export function ShareViewer({ token }: { token: string }) {
  const t = useT();
  const [shared, setShared] = useState<SharedSheet | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let wanted = true;
    const settings = backendSettingsInUse();
    if (!settings) {
      setFailed(true);
      return;
    }
    openSharedSheet(settings, token).then(
      (sheet) => wanted && setShared(sheet),
      () => wanted && setFailed(true),
    );
    return () => {
      wanted = false;
    };
  }, [token]);

  const loadMarkups = useMemo(() => {
    const rows = (shared?.markups ?? []).map((m) => ({
      sheet_id: '',
      ann_id: m.ann_id,
      kind: m.kind,
      payload: m.payload,
      page_index: m.page_index,
      layer: m.layer,
      review_status: m.review_status,
      author: null,
      visibility: 'published',
    }));
    const records = readMarkupRows(rows).records;
    return () => Promise.resolve(records);
  }, [shared]);

  if (failed) {
    return (
      <main className="vd-link-page" data-link-page="share">
        <div className="vd-share-card" role="alert">
          <AlertTriangle size={32} aria-hidden="true" />
          <h1>{t('share.invalid')}</h1>
          <p>{t('share.invalidHint')}</p>
          <button type="button" className="vd-primary" onClick={goToLogin}>
            {t('share.logIn')}
          </button>
        </div>
      </main>
    );
  }
  if (!shared) {
    return (
      <main className="vd-link-page" data-link-page="share">
        <p className="vd-muted">{t('share.opening')}</p>
      </main>
    );
  }
  return (
    <>
      <EditorView
        initialFile={shared.file}
        allowOpen={false}
        readOnly
        readOnlyReason="share"
        loadMarkups={loadMarkups}
        lead={
          <div className="vd-sheet-editor-bar">
            <span className="vd-sheet-editor-title">
              {shared.projectName} · {shared.sheetName}
            </span>
          </div>
        }
      />
      <button type="button" className="vd-primary vd-share-viewer-login" onClick={goToLogin}>
        {t('share.logInToEdit')}
      </button>
    </>
  );
}
