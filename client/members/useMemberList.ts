// The members tab's list: loaded from the server, changed optimistically, reloaded on demand.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { Member } from './memberRecord';
import { loadMembers } from './memberService';

export interface MemberList {
  members: Member[] | null;
  error: string | null;
  setMembers: Dispatch<SetStateAction<Member[] | null>>;
  reload(): void;
}

export function useMemberList(client: SupabaseClient, projectId: string, fallbackError: string): MemberList {
  const [members, setMembers] = useState<Member[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let wanted = true;
    loadMembers(client, projectId, fallbackError).then(
      (list) => {
        if (!wanted) return;
        setMembers(list);
        setError(null);
      },
      (failure: Error) => {
        if (!wanted) return;
        diagnostics().warn('members', '멤버 목록 로드 실패', { projectId, error: failure.message });
        setError(failure.message);
      },
    );
    return () => {
      wanted = false;
    };
  }, [client, projectId, fallbackError, attempt]);

  const reload = useCallback(() => setAttempt((a) => a + 1), []);
  return { members, error, setMembers, reload };
}
