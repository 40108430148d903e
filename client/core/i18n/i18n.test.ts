import { describe, expect, it } from 'vitest';
import { en } from './en';
import { translate } from './i18n';
import { ko, type TextKey } from './ko';

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe('text catalogues', () => {
  it('English texts use the same placeholders as their Korean originals', () => {
    for (const [key, text] of Object.entries(en)) expect(placeholders(text), key).toEqual(placeholders(ko[key as TextKey]));
  });

  it('falls back to Korean, then to the key, and fills placeholders', () => {
    expect(translate('en', 'auth.demoSocial')).toBe(ko['auth.demoSocial']);
    expect(translate('en', 'no.such.key' as TextKey)).toBe('no.such.key');
    expect(translate('ko', 'shell.uploading', { p: 42 })).toBe('업로드 중… 42%');
    expect(translate('en', 'dashboard.sheets', { n: 3 })).toBe('3 drawings');
  });
});
