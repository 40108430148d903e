// The user's project folders: listed from the backend, or kept in memory in demo mode. Renames and
// deletes show first and are corrected by a reload when the server refuses them.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState } from 'react';
import { diagnostics } from '../diagnostics/diagnostics';
import { createFolder, deleteFolder, listFolders, renameFolder, type ProjectFolder } from '../projects/folderService';
import { uiText } from '../i18n/i18n';

export interface FoldersState {
  folders: ProjectFolder[];
  create(name: string): Promise<void>;
  rename(folderId: string, name: string): Promise<void>;
  remove(folderId: string): Promise<void>;
}

export function useFolders(client: SupabaseClient | null, userId: string | null): FoldersState {
  const [folders, setFolders] = useState<ProjectFolder[]>([]);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    if (!client || !userId) return;
    let wanted = true;
    listFolders(client).then(
      (list) => wanted && setFolders(list),
      (failure: Error) => diagnostics().warn('projects', '폴더 목록 로드 실패', { error: failure.message }),
    );
    return () => {
      wanted = false;
    };
  }, [client, userId, attempt]);
  const reload = useCallback(() => setAttempt((a) => a + 1), []);

  const create = useCallback(
    async (name: string) => {
      if (!client) {
        const trimmed = name.trim();
        if (!trimmed) throw new Error(uiText('dashboard.folderNameMissing'));
        setFolders((list) => [...list, { id: `demo-folder-${Date.now()}`, name: trimmed, createdAt: new Date().toISOString() }]);
        return;
      }
      const made = await createFolder(client, userId, name);
      setFolders((list) => [...list, made]);
    },
    [client, userId],
  );

  const rename = useCallback(
    async (folderId: string, name: string) => {
      setFolders((list) => list.map((f) => (f.id === folderId ? { ...f, name: name.trim() } : f)));
      if (!client) return;
      try {
        await renameFolder(client, folderId, name);
      } catch (failure) {
        reload();
        throw failure;
      }
    },
    [client, reload],
  );

  const remove = useCallback(
    async (folderId: string) => {
      setFolders((list) => list.filter((f) => f.id !== folderId));
      if (!client) return;
      try {
        await deleteFolder(client, folderId);
      } catch (failure) {
        reload();
        throw failure;
      }
    },
    [client, reload],
  );

  return { folders, create, rename, remove };
}
