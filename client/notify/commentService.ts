// A sheet's comments: read in order, and add one whose picked mentions are encoded as tokens.
import type { SupabaseClient } from '@supabase/supabase-js';
import { errorMessage } from '../core/backend/backendClient';
import { encodeMentions, type MentionPick } from './mentions';

export interface SheetComment {
  id: string;
  author: string | null;
  body: string;
  created_at: string;
}

export async function loadSheetComments(client: SupabaseClient, sheetId: string, fallback: string): Promise<SheetComment[]> {
  const { data, error } = await client.from('sheet_comments').select('id,author,body,created_at').eq('sheet_id', sheetId).order('created_at');
  if (error) throw new Error(errorMessage(error, fallback));
  return (data ?? []) as SheetComment[];
}

/** Adds the trimmed text as a comment (nothing for an empty one); the server notifies the mentioned. */
export async function addSheetComment(
  client: SupabaseClient,
  target: { projectId: string; sheetId: string },
  text: string,
  picks: readonly MentionPick[],
  fallback: string,
): Promise<boolean> {
  const trimmed = text.trim();
  if (!trimmed) return false;
  const { error } = await client
    .from('sheet_comments')
    .insert({ project_id: target.projectId, sheet_id: target.sheetId, body: encodeMentions(trimmed, picks) });
  if (error) throw new Error(errorMessage(error, fallback));
  return true;
}
