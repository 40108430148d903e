// The folder chips above the project grid: choose one to filter, add, rename and delete folders.
import { useState, type FormEvent } from 'react';
import { useT } from '../i18n/i18n';
import type { ProjectFolder } from '../projects/folderService';
import { confirm } from '../ui/confirmService';

/** 'all', 'unfiled', or a folder id. */
export type FolderFilter = string;

export interface FolderBarProps {
  folders: ProjectFolder[];
  selected: FolderFilter;
  onSelect(filter: FolderFilter): void;
  onCreate(name: string): Promise<void>;
  onRename(folderId: string, name: string): Promise<void>;
  onDelete(folderId: string): Promise<void>;
  onError(message: string): void;
}

export function FolderBar({ folders, selected, onSelect, onCreate, onRename, onDelete, onError }: FolderBarProps) {
  const t = useT();
  const [name, setName] = useState('');
  const [renaming, setRenaming] = useState<{ id: string; name: string } | null>(null);
  const current = folders.find((f) => f.id === selected) ?? null;

  const fail = (fallback: string) => (failure: unknown) => onError(failure instanceof Error && failure.message ? failure.message : fallback);

  const add = (event: FormEvent) => {
    event.preventDefault();
    if (!name.trim()) return;
    onCreate(name).then(() => setName(''), fail(t('dashboard.folder.createFailed')));
  };
  const finishRename = (event: FormEvent) => {
    event.preventDefault();
    if (!renaming || !renaming.name.trim()) return;
    const { id, name: next } = renaming;
    setRenaming(null);
    onRename(id, next).catch(fail(t('dashboard.folder.renameFailed')));
  };
  const remove = async (folder: ProjectFolder) => {
    const ok = await confirm({
      title: t('dashboard.folder.delete'),
      message: t('dashboard.folder.deleteConfirm', { name: folder.name }),
      danger: true,
    });
    if (!ok) return;
    onSelect('all');
    onDelete(folder.id).catch(fail(t('dashboard.folder.deleteFailed')));
  };

  const chip = (filter: FolderFilter, label: string) => (
    <button key={filter} type="button" className="vd-chip" aria-pressed={selected === filter} onClick={() => onSelect(filter)}>
      {label}
    </button>
  );

  return (
    <div className="vd-folder-bar" role="group" aria-label={t('dashboard.folders')}>
      {chip('all', t('dashboard.folder.all'))}
      {folders.map((f) => chip(f.id, f.name))}
      {folders.length > 0 && chip('unfiled', t('dashboard.folder.unfiled'))}
      <form className="vd-row" onSubmit={add}>
        <input
          aria-label={t('dashboard.folder.namePlaceholder')}
          placeholder={t('dashboard.folder.namePlaceholder')}
          value={name}
          maxLength={100}
          onChange={(e) => setName(e.target.value)}
        />
        <button type="submit" disabled={!name.trim()}>
          {t('dashboard.folder.add')}
        </button>
      </form>
      {current && !renaming && (
        <span className="vd-row">
          <button type="button" onClick={() => setRenaming({ id: current.id, name: current.name })}>
            {t('dashboard.folder.rename')}
          </button>
          <button type="button" onClick={() => void remove(current)}>
            {t('dashboard.folder.delete')}
          </button>
        </span>
      )}
      {renaming && (
        <form className="vd-row" onSubmit={finishRename}>
          <input
            aria-label={t('dashboard.folder.rename')}
            value={renaming.name}
            maxLength={100}
            autoFocus
            onChange={(e) => setRenaming({ ...renaming, name: e.target.value })}
          />
          <button type="submit" disabled={!renaming.name.trim()}>
            {t('common.save')}
          </button>
          <button type="button" onClick={() => setRenaming(null)}>
            {t('common.cancel')}
          </button>
        </form>
      )}
    </div>
  );
}
