// The backend calls of the site forms: list, create, update, submit and delete of daily logs and
// inspections, the drafts across projects, and the "kma-weather" function.
import type { SupabaseClient } from '@supabase/supabase-js';
import type { DailyLogBody, DailyLogRow, InspectionBody, InspectionRow } from './formModel';

export type FormTable = 'daily_logs' | 'inspection_logs';

export class FormError extends Error {
  constructor(
    message: string,
    /** The database code, e.g. "23505" for a second log of the same date. */
    readonly code: string | null,
  ) {
    super(message);
  }
  /** The server refused a second daily log for the date. */
  get duplicate(): boolean {
    return this.code === '23505' || /duplicate|unique/i.test(this.message);
  }
}

function failed(error: { message: string; code?: string | null }): FormError {
  return new FormError(error.message, error.code ?? null);
}

const DATE_COLUMN: Record<FormTable, string> = { daily_logs: 'log_date', inspection_logs: 'inspection_date' };

export async function listForms<Row>(client: SupabaseClient, table: FormTable, projectId: string): Promise<Row[]> {
  const { data, error } = await client
    .from(table)
    .select('*')
    .eq('project_id', projectId)
    .order(DATE_COLUMN[table], { ascending: false })
    .order('created_at', { ascending: false });
  if (error) throw failed(error);
  return (data ?? []) as Row[];
}

export interface DailyLogFields {
  log_date: string;
  weather: string | null;
  temperature: string | null;
  body: DailyLogBody;
}
export interface InspectionFields {
  inspection_date: string;
  inspection_type: string | null;
  area: string | null;
  body: InspectionBody;
}

/** Creates the form (or updates it when `id` is given); answers its id. */
export async function saveForm(
  client: SupabaseClient,
  table: FormTable,
  projectId: string,
  id: string | null,
  fields: DailyLogFields | InspectionFields,
): Promise<string> {
  if (id) {
    const { error } = await client.from(table).update(fields).eq('id', id);
    if (error) throw failed(error);
    return id;
  }
  const { data, error } = await client
    .from(table)
    .insert({ project_id: projectId, ...fields })
    .select('id')
    .single();
  if (error) throw failed(error);
  return (data as { id: string }).id;
}

export async function submitForm(client: SupabaseClient, table: FormTable, id: string): Promise<void> {
  // The server changes only the author's drafts: no row answered means it refused.
  const { data, error } = await client.from(table).update({ status: 'submitted' }).eq('id', id).select('id');
  if (error) throw failed(error);
  if (!data || data.length === 0) throw new FormError('not_changeable', null);
}

export async function deleteForm(client: SupabaseClient, table: FormTable, id: string): Promise<void> {
  const { data, error } = await client.from(table).delete().eq('id', id).select('id');
  if (error) throw failed(error);
  if (!data || data.length === 0) throw new FormError('not_changeable', null);
}

/** The user's drafts in the projects (one query per kind); throws on failure so the panel can say so. */
export async function listMyDrafts(
  client: SupabaseClient,
  projectIds: readonly string[],
  userId: string,
): Promise<{ daily: DailyLogRow[]; inspections: InspectionRow[] }> {
  if (projectIds.length === 0) return { daily: [], inspections: [] };
  const query = (table: FormTable) =>
    client
      .from(table)
      .select('*')
      .in('project_id', [...projectIds])
      .eq('author', userId)
      .eq('status', 'draft')
      .order('updated_at', { ascending: false, nullsFirst: false })
      .limit(200);
  const [daily, inspections] = await Promise.all([query('daily_logs'), query('inspection_logs')]);
  if (daily.error) throw failed(daily.error);
  if (inspections.error) throw failed(inspections.error);
  return { daily: (daily.data ?? []) as DailyLogRow[], inspections: (inspections.data ?? []) as InspectionRow[] };
}

/** What the weather function said, told apart so the form can name the cause. */
export type WeatherAnswer =
  | { kind: 'ok'; weather: string; code: string; temperature: string | null }
  | { kind: 'notConfigured' }
  | { kind: 'badLocation' }
  | { kind: 'keyRejected' }
  | { kind: 'unavailable' };

export async function fetchWeather(client: SupabaseClient, lat: number, lng: number, lang: string): Promise<WeatherAnswer> {
  const { data, error } = await client.functions.invoke('kma-weather', { body: { lat, lng, lang } });
  // The function answers every outcome; a failed call is an outage, not a missing setting.
  if (error || typeof data !== 'object' || data === null) return { kind: 'unavailable' };
  const answer = data as { configured?: unknown; weather?: unknown; weather_code?: unknown; temperature?: unknown; error?: unknown };
  if (answer.configured !== true) return { kind: 'notConfigured' };
  if (answer.error === 'bad_location') return { kind: 'badLocation' };
  if (answer.error === 'key_rejected') return { kind: 'keyRejected' };
  if (typeof answer.weather !== 'string' || answer.weather === '') return { kind: 'unavailable' };
  return {
    kind: 'ok',
    weather: answer.weather,
    code: typeof answer.weather_code === 'string' ? answer.weather_code : 'other',
    temperature: typeof answer.temperature === 'string' ? answer.temperature : null,
  };
}
