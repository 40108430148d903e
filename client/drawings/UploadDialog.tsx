// The upload dialog: files (chosen or dropped), target set, mode, version set and the
// carry-forward preview.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { CarryForwardNote, useCarryForwardPreview } from './CarryForwardNote';
import { ACCEPTED_TYPES, addFiles, existingDrawingsAmong } from './fileChoice';
import { confirm } from '../core/ui/confirmService';
import { UNSORTED_SET_NAME } from '../core/projects/projectSummary';
import { SetSelect } from './SetSelect';
import type { UploadMode, UploadRequest } from './useUploadRun';
import { VersionSetChoice } from './VersionSetChoice';
import { Button } from '../core/ui/Button';
import { Dialog } from '../core/ui/Dialog';

export interface UploadDialogProps {
  /** Null without a backend: no version sets and no preview. */
  client?: SupabaseClient | null;
  projectId: string;
  sets: readonly string[];
  /** Chain keys of the project's drawings: a "new drawing" with one of these names is asked about. */
  existingKeys?: ReadonlySet<string>;
  onStart(request: UploadRequest): void;
  onClose(): void;
}

export function UploadDialog({ client = null, projectId, sets, existingKeys = new Set(), onStart, onClose }: UploadDialogProps) {
  const t = useT();
  const [files, setFiles] = useState<File[]>([]);
  const [setName, setSetName] = useState(sets[0] ?? UNSORTED_SET_NAME);
  const [mode, setMode] = useState<UploadMode>('new');
  const [carryForward, setCarryForward] = useState(true);
  const [versionSetId, setVersionSetId] = useState<string | null>(null);
  const preview = useCarryForwardPreview(client, projectId, mode === 'update' ? (files[0] ?? null) : null);
  const blockedByPreview = mode === 'update' && carryForward && preview?.kind === 'failed';

  return (
    <Dialog
      title={t('sheets.uploadTitle')}
      onClose={onClose}
      closeOnOutsideClick={false}
      className="vd-modal-form"
      onDragOver={(e) => e.preventDefault()}
      onDrop={(e) => {
        e.preventDefault();
        setFiles((current) => addFiles(current, Array.from(e.dataTransfer.files)));
      }}
    >
      <p className="vd-muted">{t('uploads.dropHint')}</p>
      <label>
        {t('sheets.chooseFiles')}
        <input
          type="file"
          multiple
          accept={ACCEPTED_TYPES}
          onChange={(e) => {
            const chosen = Array.from(e.target.files ?? []);
            setFiles((current) => addFiles(current, chosen));
            e.target.value = '';
          }}
        />
      </label>
      <ul className="vd-upload-files">
        {files.map((file) => (
          <li key={`${file.name}:${file.size}`}>
            {file.name} <span className="vd-muted">{Math.round(file.size / 1024)} KB</span>
            <button type="button" aria-label={t('sheets.removeFile', { name: file.name })} onClick={() => setFiles(files.filter((f) => f !== file))}>
              ×
            </button>
          </li>
        ))}
      </ul>
      <SetSelect label={t('sheets.targetSet')} sets={sets} value={setName} onChange={setSetName} />
      <fieldset>
        <label>
          <input type="radio" checked={mode === 'new'} onChange={() => setMode('new')} /> {t('sheets.modeNew')}
        </label>
        <label>
          <input type="radio" checked={mode === 'update'} onChange={() => setMode('update')} /> {t('sheets.modeUpdate')}
        </label>
      </fieldset>
      <VersionSetChoice client={client} projectId={projectId} value={versionSetId} onChange={setVersionSetId} />
      {mode === 'update' && (
        <label>
          <input type="checkbox" checked={carryForward} onChange={(e) => setCarryForward(e.target.checked)} /> {t('sheets.carryForward')}
        </label>
      )}
      {mode === 'update' && carryForward && preview && <CarryForwardNote state={preview} />}
      <div className="vd-modal-actions">
        <Button onClick={onClose}>{t('sheets.cancel')}</Button>
        <Button
          variant="primary"
          disabled={files.length === 0 || blockedByPreview}
          onClick={async () => {
            // A "new drawing" named like an existing one becomes that drawing's next version and
            // carries its markups forward: never without asking.
            const existing = mode === 'new' ? existingDrawingsAmong(files, existingKeys) : [];
            if (existing.length > 0) {
              const ok = await confirm({
                title: t('uploads.existingTitle'),
                message: t('uploads.existingMessage', { names: existing.join(', ') }),
                confirmLabel: t('uploads.existingConfirm'),
              });
              if (!ok) return;
            }
            // The carry-forward choice is sent in both modes: a re-upload by name still carries markups.
            onStart({ projectId, files, setName, mode, carryForward, versionSetId });
          }}
        >
          {t('sheets.upload')}
        </Button>
      </div>
    </Dialog>
  );
}
