// How long ago a timestamp was, in the coarse steps lists and cards show ("방금", "5분 전", "3주 전").
import { translate, type Lang } from './i18n';

const MINUTE_MS = 60_000;

/** No, unparsable or future timestamps read as "just now", so a skewed clock never shows a negative age. */
export function relativeTime(iso: string | null | undefined, now: number = Date.now(), lang: Lang = 'ko'): string {
  const at = iso ? Date.parse(iso) : Number.NaN;
  if (!Number.isFinite(at) || at > now) return translate(lang, 'dashboard.time.justNow');
  const m = Math.floor((now - at) / MINUTE_MS);
  if (m < 1) return translate(lang, 'dashboard.time.justNow');
  if (m < 60) return translate(lang, 'dashboard.time.minutes', { n: m });
  const h = Math.floor(m / 60);
  if (h < 24) return translate(lang, 'dashboard.time.hours', { n: h });
  const d = Math.floor(h / 24);
  if (d < 7) return translate(lang, 'dashboard.time.days', { n: d });
  return translate(lang, 'dashboard.time.weeks', { n: Math.floor(d / 7) });
}
