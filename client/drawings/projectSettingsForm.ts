// The settings form of a project: its text fields, and the row change a save sends.
import type { ProjectChange } from '../core/projects/projectService';
import type { ProjectSummary } from '../core/projects/projectSummary';

export interface SettingsForm {
  name: string;
  site: string;
  code: string;
  client: string;
  lat: string;
  lng: string;
}

export function formOf(project: ProjectSummary): SettingsForm {
  return {
    name: project.name,
    site: project.site,
    code: project.code,
    client: project.client,
    lat: project.lat === null ? '' : String(project.lat),
    lng: project.lng === null ? '' : String(project.lng),
  };
}

/** An empty or non-numeric coordinate is stored as null. */
export function coordinateOf(text: string): number | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

/** Only the fields that differ from the saved form; an empty object when nothing changed. */
export function changeOf(saved: SettingsForm, form: SettingsForm): ProjectChange {
  const change: ProjectChange = {};
  for (const key of ['name', 'site', 'code', 'client'] as const) {
    if (form[key].trim() !== saved[key].trim()) change[key] = form[key].trim();
  }
  for (const key of ['lat', 'lng'] as const) {
    const next = coordinateOf(form[key]);
    if (next !== coordinateOf(saved[key])) change[key] = next;
  }
  return change;
}
