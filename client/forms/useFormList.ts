// A project's forms of one kind, read again on demand; a failed read keeps the server's message.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useState } from 'react';
import { listForms, type FormTable } from './formService';

export function useFormList<Row>(client: SupabaseClient, table: FormTable, projectId: string) {
  const [rows, setRows] = useState<Row[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let wanted = true;
    setError(null);
    listForms<Row>(client, table, projectId).then(
      (list) => wanted && setRows(list),
      (failure: Error) => wanted && setError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, table, projectId, attempt]);
  const reload = useCallback(() => setAttempt((a) => a + 1), []);
  return { rows, error, reload };
}
