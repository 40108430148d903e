import { describe, expect, it } from 'vitest';
import type { BusyState } from '../core/shell/StatusBox';
import { shellStatus } from '../core/shell/shellStatus';
import { runUploads, type UploadProgress } from './useUploadRun';

const file = (name: string) => new File([new Uint8Array([1])], name, { type: 'application/pdf' });

describe('an upload run', () => {
  it('shows each file’s progress in the shell’s status box and clears it when a file fails', async () => {
    const busy: (BusyState | null)[] = [];
    const strip: (UploadProgress | null)[] = [];
    const stop = shellStatus.subscribe(() => busy.push(shellStatus.busy()));
    const request = { projectId: 'p', files: [file('A-101.pdf'), file('A-102.pdf')], setName: '미분류', mode: 'new' as const, carryForward: true };
    const run = runUploads(
      request,
      async (chosen, _index, onProgress) => {
        onProgress(50);
        if (chosen.name === 'A-102.pdf') throw new Error('네트워크 오류로 업로드에 실패했습니다');
      },
      (progress) => strip.push(progress),
    );
    await expect(run).rejects.toThrow('네트워크 오류');
    stop();
    expect(busy).toEqual([
      { kind: 'upload', fileName: 'A-101.pdf', index: 1, count: 2, percent: 0 },
      { kind: 'upload', fileName: 'A-101.pdf', index: 1, count: 2, percent: 50 },
      { kind: 'upload', fileName: 'A-102.pdf', index: 2, count: 2, percent: 0 },
      { kind: 'upload', fileName: 'A-102.pdf', index: 2, count: 2, percent: 50 },
      null,
    ]);
    expect(strip.at(-2)).toEqual({ text: 'A-102.pdf (2/2) 업로드 중… 50%', percent: 50 });
    expect(strip.at(-1)).toBeNull();
  });
});
