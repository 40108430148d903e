// The fallback to the older create procedure: only the protocol's unknown-procedure code leads to
// it; a v2 refusal that merely mentions the procedure is the user's error.
import type { SupabaseClient } from '@supabase/supabase-js';
import { describe, expect, it } from 'vitest';
import { createRfi } from './rfiService';

type Answer = { data: unknown; error: { message: string; code?: string } | null };

function backend(v2: Answer) {
  const calls: string[] = [];
  const client = {
    rpc: async (name: string) => {
      calls.push(name);
      return name === 'create_rfi_v2' ? v2 : { data: { id: 'r1', number: 1, priority: 'normal' }, error: null };
    },
  } as unknown as SupabaseClient;
  return { client, calls };
}

const request = { project: 'p', subject: 's', question: '', discipline: null, due: null, priority: 'urgent', pin: null };

describe('creating an RFI', () => {
  it.each([
    ['v2 answers', { data: { id: 'r2', number: 2 }, error: null }, ['create_rfi_v2'], null],
    [
      'the server lacks v2',
      { data: null, error: { code: 'PGRST202', message: 'Could not find the function create_rfi_v2' } },
      ['create_rfi_v2', 'create_rfi'],
      null,
    ],
    [
      'v2 refuses a sheet',
      { data: null, error: { code: 'P0001', message: 'create_rfi_v2: sheet not found' } },
      ['create_rfi_v2'],
      'create_rfi_v2: sheet not found',
    ],
    ['v2 refuses without a code', { data: null, error: { message: 'create_rfi_v2 does not exist' } }, ['create_rfi_v2'], 'create_rfi_v2 does not exist'],
  ])('%s', async (_name, v2, expectedCalls, failure) => {
    const { client, calls } = backend(v2 as Answer);
    const outcome = createRfi(client, request);
    if (failure) await expect(outcome).rejects.toThrow(failure);
    else await expect(outcome).resolves.toBeTruthy();
    expect(calls).toEqual(expectedCalls);
  });
});
