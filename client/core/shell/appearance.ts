// Theme, language, density and accent colours on the document root.
import type { Lang } from '../i18n/i18n';
import type { Theme } from '../prefs/shellPrefs';

export type AccentName = 'green' | 'blue' | 'violet' | 'amber';

/** --a-500, --a-600, --a-700, --a-50 of each accent. The first colour of a palette also colours new projects. */
export const ACCENTS: Record<AccentName, readonly [string, string, string, string]> = {
  green: ['#0e9f6e', '#0a865d', '#086b4b', '#e9f9f1'],
  blue: ['#2d6bff', '#2357d6', '#1c46ad', '#e8f0ff'],
  violet: ['#6e56cf', '#5b46b0', '#483790', '#efecff'],
  amber: ['#d97706', '#b45a04', '#8f4503', '#fdf0dd'],
};

export const ACCENT_IN_USE: AccentName = 'green';

export function applyAppearance(root: HTMLElement, theme: Theme, lang: Lang, accent: AccentName = ACCENT_IN_USE): void {
  root.dataset.theme = theme;
  root.dataset.density = 'comfortable';
  root.lang = lang;
  const [a500, a600, a700, a50] = ACCENTS[accent];
  root.style.setProperty('--a-500', a500);
  root.style.setProperty('--a-600', a600);
  root.style.setProperty('--a-700', a700);
  root.style.setProperty('--a-50', a50);
}
