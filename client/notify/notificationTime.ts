// How long ago a notification came, in whole minutes, hours or days ("방금", "5분 전", "3일 전").
import { translate, type Lang } from '../core/i18n/i18n';

const MINUTE_MS = 60_000;

/** Missing, unparsable, future or under a minute old: "just now". */
export function notificationAge(iso: string | null | undefined, now: number, lang: Lang): string {
  const at = iso ? Date.parse(iso) : Number.NaN;
  const elapsed = Number.isFinite(at) ? Math.max(0, now - at) : 0;
  const m = Math.floor(elapsed / MINUTE_MS);
  if (m < 1) return translate(lang, 'notify.time.justNow');
  if (m < 60) return translate(lang, 'notify.time.minutes', { n: m });
  const h = Math.floor(m / 60);
  if (h < 24) return translate(lang, 'notify.time.hours', { n: h });
  return translate(lang, 'notify.time.days', { n: Math.floor(h / 24) });
}
