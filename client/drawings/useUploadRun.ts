// One upload run: the chosen files one after another, with the status strip's text.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useState } from 'react';
import { loadEngine } from '../core/engine/browser';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { shellStatus } from '../core/shell/shellStatus';
import { updateChainKeyOf } from './sheetRecord';
import { storeSheetThumbnail } from './thumbnails/storedThumbnail';
import { uploadSheetVersion } from './uploadSheetVersion';
import { xhrTransport } from './uploadTransport';
import { uiText } from '../core/i18n/i18n';

export type UploadMode = 'new' | 'update';

export interface UploadRequest {
  projectId: string;
  files: File[];
  setName: string;
  mode: UploadMode;
  carryForward: boolean;
  versionSetId?: string | null;
}

export const uploadFailed = () => uiText('uploads.failed');

/** The engine's review colours, for baking published markups into a new version. */
async function engineReviewLooks() {
  const engine = await loadEngine();
  return new Map(engine.reviewStatuses().map((row) => [row.value, row]));
}

/** "{file} ({i}/{n}) 업로드 중… {pct}%", the counter only for several files. */
export function uploadStatusText(fileName: string, index: number, count: number, percent: number): string {
  const counter = count > 1 ? ` (${index + 1}/${count})` : '';
  return uiText('uploads.progress', { file: fileName, counter, percent });
}

export interface UploadProgress {
  text: string;
  percent: number;
}

/**
 * Uploads the request's files one after another with `upload`, reporting progress to `onStatus`
 * (the view's strip) and to the shell's status box; both are cleared when the run ends, however it
 * ends. Rejects with the first failure (the files before it stay uploaded).
 */
export async function runUploads(
  request: UploadRequest,
  upload: (file: File, index: number, onProgress: (percent: number) => void) => Promise<unknown>,
  onStatus: (progress: UploadProgress | null) => void,
): Promise<void> {
  const { files } = request;
  try {
    for (let i = 0; i < files.length; i++) {
      const file = files[i]!;
      const show = (percent: number) => {
        onStatus({ text: uploadStatusText(file.name, i, files.length, percent), percent });
        shellStatus.setBusy({ kind: 'upload', fileName: file.name, index: i + 1, count: files.length, percent });
      };
      show(0);
      await upload(file, i, show);
    }
  } finally {
    onStatus(null);
    shellStatus.setBusy(null);
  }
}

export function useUploadRun(client: SupabaseClient | null, onDone: () => void) {
  const [status, setStatus] = useState<UploadProgress | null>(null);
  const [error, setError] = useState<string | null>(null);

  const run = useCallback(
    async (request: UploadRequest) => {
      if (!client) return;
      setError(null);
      try {
        await runUploads(
          request,
          (file, _index, onProgress) =>
            uploadSheetVersion(client, {
              projectId: request.projectId,
              file,
              chainKey: request.mode === 'update' ? updateChainKeyOf(file.name) : undefined,
              setName: request.setName,
              carryForward: request.carryForward,
              versionSetId: request.versionSetId ?? null,
              transport: xhrTransport,
              onProgress,
              reviewLooks: engineReviewLooks,
              afterUpload: (sheet) => void storeSheetThumbnail(client, sheet),
            }),
          setStatus,
        );
      } catch (failure) {
        const message = failure instanceof Error && failure.message ? failure.message : uploadFailed();
        diagnostics().warn('upload', '도면 업로드 실패', { error: message });
        setError(message);
      } finally {
        onDone();
      }
    },
    [client, onDone],
  );

  return { status, error, clearError: () => setError(null), run };
}
