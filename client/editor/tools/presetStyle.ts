// A tool's default style with the armed preset's members laid over it.
import type { AnnotationStyle } from '../annotations/annotation';
import type { StylePreset } from '../canvas/tool';

export function withPreset(defaults: AnnotationStyle, preset: StylePreset | null): AnnotationStyle {
  if (!preset) return { ...defaults };
  const merged: AnnotationStyle = { ...defaults };
  for (const [key, value] of Object.entries(preset.style)) {
    if (value !== undefined) (merged as Record<string, unknown>)[key] = value;
  }
  return merged;
}
