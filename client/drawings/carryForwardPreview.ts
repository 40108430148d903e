// The upload dialog's preview of what "carry forward" would bring into the first chosen file: the
// server counts the rows it would carry, with the same transform and skip rules as the carry.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import { uiText } from '../core/i18n/i18n';
import { carryArguments, type CarryPlan } from './carryInputs';
import { fileTypeOf, updateChainKeyOf } from './sheetRecord';
import { listChainVersions } from './sheetService';

const NOTHING: CarryPlan = { count: 0, flag: null };

function toPlan(data: unknown): CarryPlan {
  const answer = data as { count?: unknown; flag?: unknown } | null;
  if (!answer || typeof answer.count !== 'number' || typeof answer.flag !== 'string') throw new Error('Malformed carry preview projection');
  const flag = answer.flag === 'scale-adjusted' || answer.flag === 'rotation-mismatch' ? answer.flag : null;
  return { count: answer.count, flag };
}

/** Rejects when either file cannot be read; the dialog then blocks carrying forward. */
export async function carryForwardPreview(client: SupabaseClient, projectId: string, file: File): Promise<CarryPlan> {
  const versions = await listChainVersions(client, projectId, updateChainKeyOf(file.name));
  const head = versions.find((v) => v.isCurrent) ?? versions[0];
  if (!head?.storagePath) return NOTHING;
  const bytes = new Uint8Array(await file.arrayBuffer());
  const args = await carryArguments(client, head, bytes, fileTypeOf(file.name, file.type));
  const { data, error } = await client.rpc('preview_carry_forward', { p_from_sheet: head.id, ...args });
  if (error) throw new Error(errorMessage(error, uiText('uploads.previewFailed')));
  return toPlan(data);
}
