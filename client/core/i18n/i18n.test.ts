import { describe, expect, it } from 'vitest';
import { en, enParts } from './en';
import { translate } from './i18n';
import { KOREAN_ONLY_PARTS, ko, koParts, type TextKey } from './ko';

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe('text catalogues', () => {
  it('English texts use the same placeholders as their Korean originals', () => {
    for (const [key, text] of Object.entries(en)) expect(placeholders(text), key).toEqual(placeholders(ko[key as TextKey]));
  });

  it('has an English text for every Korean key outside the Korean-only panels, and no key in two modules', () => {
    const koKeys = Object.values(koParts).flatMap((part) => Object.keys(part));
    expect(new Set(koKeys).size, 'a key repeated across modules would hide one of its texts').toBe(koKeys.length);
    const translated = Object.entries(koParts).filter(([name]) => !KOREAN_ONLY_PARTS.includes(name as keyof typeof koParts));
    const enKeys = Object.values(enParts).flatMap((part) => Object.keys(part));
    expect(enKeys.sort()).toEqual(translated.flatMap(([, part]) => Object.keys(part)).sort());
    for (const [key, text] of Object.entries(en)) expect(text.trim(), key).not.toBe('');
  });

  it('falls back to Korean, then to the key, and fills placeholders', () => {
    expect(translate('en', 'no.such.key' as TextKey)).toBe('no.such.key');
    expect(translate('ko', 'shell.uploading', { p: 42 })).toBe('업로드 중… 42%');
    expect(translate('en', 'dashboard.sheets', { n: 3 })).toBe('3 drawings');
  });
});
