// The tag panel of a card: the sheet's tags, the project's others to add, and a new tag.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState } from 'react';
import { useT } from '../../core/i18n/i18n';
import { assignTag, createTag, removeTag, type ProjectTag } from './sheetTags';

export interface SheetTagEditorProps {
  client: SupabaseClient;
  projectId: string;
  sheetId: string;
  /** Every version of the drawing: a tag is removed from all of them. */
  chainSheetIds: readonly string[];
  tags: readonly ProjectTag[];
  sheetTagIds: readonly string[];
  canEdit: boolean;
  onChanged(): void;
}

export function SheetTagEditor({ client, projectId, sheetId, chainSheetIds, tags, sheetTagIds, canEdit, onChanged }: SheetTagEditorProps) {
  const t = useT();
  const [name, setName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const act = async (work: () => Promise<unknown>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
      onChanged();
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy(false);
    }
  };

  const mine = tags.filter((tag) => sheetTagIds.includes(tag.id));
  const others = tags.filter((tag) => !sheetTagIds.includes(tag.id));
  return (
    <div className="vd-tag-editor" role="group" aria-label={t('sheetlist.tags')}>
      {mine.map((tag) => (
        <span key={tag.id} className="vd-tag-chip" style={{ borderColor: tag.color }}>
          {tag.name}
          {canEdit && (
            <button
              type="button"
              disabled={busy}
              aria-label={t('sheetlist.tagRemove', { name: tag.name })}
              onClick={() => void act(() => removeTag(client, chainSheetIds.length > 0 ? chainSheetIds : [sheetId], tag.id))}
            >
              ×
            </button>
          )}
        </span>
      ))}
      {canEdit &&
        others.map((tag) => (
          <button
            key={tag.id}
            type="button"
            className="vd-chip"
            disabled={busy}
            aria-label={t('sheetlist.tagAssign', { name: tag.name })}
            onClick={() => void act(() => assignTag(client, projectId, sheetId, tag.id))}
          >
            + {tag.name}
          </button>
        ))}
      {canEdit && (
        <form
          onSubmit={(e) => {
            e.preventDefault();
            void act(async () => {
              const tag = await createTag(client, projectId, name);
              await assignTag(client, projectId, sheetId, tag.id);
              setName('');
            });
          }}
        >
          <input aria-label={t('sheetlist.tagNew')} placeholder={t('sheetlist.tagNew')} value={name} onChange={(e) => setName(e.target.value)} />
          <button type="submit" disabled={busy || !name.trim()}>
            {t('sheetlist.tagCreate')}
          </button>
        </form>
      )}
      {error && <p role="alert">{error}</p>}
    </div>
  );
}
