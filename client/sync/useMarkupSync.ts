// The editor view's side of markup persistence: autosave with its badge status, flush on page hide
// and on leaving, and the commands that write at once (delete, owner edits, publish, review).
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Annotation, ReviewStatus } from '../editor/annotations/annotation';
import type { AnnotationStore } from '../editor/annotations/annotationStore';
import { can, type EditSession } from '../core/projects/capabilities';
import type { EditorPersistence, SaveStatus } from './editorPersistence';
import { MarkupAutosave } from './markupAutosave';
import { applyReview, applyVisibility } from './markupCommands';
import { isOwnMarkup } from './markupRows';
import { uiText, useT } from '../core/i18n/i18n';
import type { TextKey } from '../core/i18n/ko';
import type { EditKind } from '../editor/editing/markupEdits';

export interface MarkupSyncOptions {
  store: AnnotationStore;
  annotations: readonly Annotation[];
  persistence: EditorPersistence | null;
  session: EditSession | null;
  fileId: string | null;
  readOnly: boolean;
  online?: boolean;
  setStatus(message: string): void;
}

export type OwnerEditKind = EditKind;

const OWNER_EDIT_FAILED: Record<OwnerEditKind, TextKey> = {
  move: 'sync.moveSaveFailed',
  restack: 'sync.restackSaveFailed',
  edit: 'sync.editSaveFailed',
  text: 'sync.textSaveFailed',
};

/** What the markup list offers beyond local edits: review for everyone editing, publish and delete when saved. */
export interface MarkupListActions {
  setReview(ids: readonly string[], status: ReviewStatus): void;
  publish: ((ids: readonly string[], publish: boolean) => void) | null;
  /** Who may publish and retract (owner and editor). */
  canPublish: boolean;
  /** The delete command for rows the user may delete (their own; every row for the owner). */
  remove: ((ids: readonly string[]) => void) | null;
  me: string | null;
  isOwner: boolean;
}

export interface MarkupSync {
  /** The badge: only when the view saves somewhere. */
  saveStatus: SaveStatus | null;
  retry(): void;
  /**
   * The save command: writes the own markups of the active file now. Resolves to what the status
   * line says; null when the view does not save anywhere.
   */
  saveNow(): Promise<string | null>;
  /** A file's markups finished loading from the backend: these records are what the server holds. */
  loaded(fileId: string, records: readonly Annotation[]): void;
  /** Markups just deleted from the store by the delete command. */
  deleted(ids: readonly string[]): void;
  /** Markups just changed in the store by an edit; foreign ones are saved through the owner path. */
  edited(ids: readonly string[], kind: OwnerEditKind): void;
  /** Ids of foreign markups the owner changed in this view. */
  ownerEdited: ReadonlySet<string>;
  publish: ((ids: readonly string[], publish: boolean) => void) | null;
  setReview(ids: readonly string[], status: ReviewStatus): void;
  listActions: MarkupListActions;
}

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function useMarkupSync(options: MarkupSyncOptions): MarkupSync {
  const { store, annotations, persistence, session, fileId, readOnly, online = true, setStatus } = options;
  const [saveStatus, setSaveStatus] = useState<SaveStatus>('idle');
  const [loadedFiles, setLoadedFiles] = useState<ReadonlySet<string>>(() => new Set());
  const [live, setLive] = useState(() => persistence?.live?.active() ?? false);
  const ownerEdited = useRef(new Set<string>());
  const userId = session?.userId ?? null;
  const latest = useRef({ session, setStatus, persistence, annotations });
  latest.current = { session, setStatus, persistence, annotations };

  const autosave = useMemo(() => (persistence ? new MarkupAutosave({ persistence, userId, onStatus: setSaveStatus }) : null), [persistence, userId]);

  useEffect(() => persistence?.live?.subscribe(setLive), [persistence]);

  useEffect(() => {
    autosave?.update({ annotations, fileId, loaded: fileId !== null && loadedFiles.has(fileId), readOnly, online });
  }, [autosave, annotations, fileId, loadedFiles, readOnly, online, live]);

  useEffect(() => {
    if (!autosave) return;
    const onHide = () => void autosave.flush(true);
    window.addEventListener('pagehide', onHide);
    const onVisibility = () => document.visibilityState === 'hidden' && onHide();
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('pagehide', onHide);
      document.removeEventListener('visibilitychange', onVisibility);
      void autosave.close();
    };
  }, [autosave]);

  // Seeded with the loaded records only: markups drawn while the load was failing are not on the
  // server yet, so the next autosave writes them.
  const loaded = useCallback(
    (loadedId: string, records: readonly Annotation[]) => {
      autosave?.seed(records, loadedId);
      setLoadedFiles((current) => new Set([...current, loadedId]));
    },
    [autosave],
  );

  const deleted = useCallback(
    (ids: readonly string[]) => {
      const onDelete = latest.current.persistence?.onDeleteMarkups;
      if (!onDelete || ids.length === 0) return;
      // Own markups that never reached the server are gone once the store lost them (another
      // member's, shown from the live session, always came from the server).
      const before = new Map(latest.current.annotations.map((a) => [a.id, a]));
      const userId = latest.current.session?.userId ?? null;
      const localOnly = ids.filter((id) => {
        const record = before.get(id);
        return record !== undefined && isOwnMarkup(record, userId) && !autosave?.wasStored(id);
      }).length;
      onDelete(ids).then(
        (count) => {
          autosave?.forget(ids);
          latest.current.setStatus(uiText('sync.deletedCount', { n: count + localOnly }));
        },
        (error: unknown) => latest.current.setStatus(uiText('sync.deleteFailed', { error: failureText(error) })),
      );
    },
    [autosave],
  );

  const edited = useCallback(
    (ids: readonly string[], kind: OwnerEditKind) => {
      const { session: current, persistence: p } = latest.current;
      if (!p?.onOwnerEditMarkup || !current || !can(current.role, 'editAnyMarkup')) return;
      for (const id of ids) {
        const record = store.getById(id);
        if (!record || isOwnMarkup(record, current.userId)) continue;
        ownerEdited.current.add(id);
        p.onOwnerEditMarkup(record).then(
          (changed) => {
            // The server changed no row: the edit did not reach it.
            if (changed === 0) latest.current.setStatus(uiText('sync.ownerEditRefused'));
            else if (kind === 'text') latest.current.setStatus(uiText('editor.textEdited'));
          },
          () => latest.current.setStatus(uiText(OWNER_EDIT_FAILED[kind])),
        );
      }
    },
    [store],
  );

  const publish = useCallback(
    (ids: readonly string[], flag: boolean) => {
      const onPublish = latest.current.persistence?.onPublishMarkups;
      if (!onPublish || ids.length === 0) return;
      applyVisibility(store, ids, flag);
      // Markups still waiting for autosave have no row yet; they are written first so that
      // publishing finds them.
      const written = autosave ? autosave.flush() : Promise.resolve();
      written
        .then(() => onPublish(ids, flag))
        .then(
          (count) => latest.current.setStatus(uiText(flag ? 'sync.publishedCount' : 'sync.unpublishedCount', { n: count })),
          (error: unknown) => latest.current.setStatus(uiText('sync.publishFailed', { error: failureText(error) })),
        );
    },
    [store, autosave],
  );

  const setReview = useCallback(
    (ids: readonly string[], status: ReviewStatus) => {
      const published = applyReview(store, ids, status);
      const onSetReview = latest.current.persistence?.onSetReview;
      if (!onSetReview || published.length === 0) return;
      onSetReview(published, status).catch((error: unknown) => latest.current.setStatus(uiText('sync.reviewSaveFailed', { error: failureText(error) })));
    },
    [store],
  );

  const canPublish = can(session?.role, 'publishMarkups');
  const publishAction = persistence?.onPublishMarkups && !readOnly ? publish : null;
  const isOwner = can(session?.role, 'editAnyMarkup');
  const listActions = useMemo<MarkupListActions>(
    () => ({ setReview, publish: publishAction, canPublish, remove: null, me: userId, isOwner }),
    [setReview, publishAction, canPublish, userId, isOwner],
  );

  const t = useT();
  const saveNow = useCallback(async (): Promise<string | null> => {
    if (!autosave) return null;
    try {
      const saved = await autosave.saveNow();
      if (saved === null) return t('editor.saveHeld');
      const published = store.getAll().filter((a) => (a.fileId ?? 'f0') === (fileId ?? 'f0') && a.visibility === 'published').length;
      return t('editor.savedToProject', { saved, published });
    } catch (error) {
      return t('editor.saveFailed', { error: failureText(error) });
    }
  }, [autosave, store, fileId, t]);

  return {
    listActions,
    saveStatus: persistence && !readOnly ? saveStatus : null,
    retry: () => void autosave?.retry(),
    saveNow,
    loaded,
    deleted,
    edited,
    ownerEdited: ownerEdited.current,
    publish: publishAction,
    setReview,
  };
}
