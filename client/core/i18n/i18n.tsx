// Text lookup by key in the current language, falling back to Korean, then to the key itself.
import { createContext, useCallback, useContext, type ReactNode } from 'react';
import { en } from './en';
import { ko, type TextKey } from './ko';

export type Lang = 'ko' | 'en';
export type TextVars = Record<string, string | number>;
export type Translate = (key: TextKey, vars?: TextVars) => string;

const catalogues: Record<Lang, Partial<Record<TextKey, string>>> = { ko, en };

/** The text for `key`; `{name}` placeholders are replaced from `vars`. */
export function translate(lang: Lang, key: TextKey, vars?: TextVars): string {
  const text = catalogues[lang][key] ?? ko[key] ?? key;
  if (!vars) return text;
  return text.replace(/\{(\w+)\}/g, (whole, name: string) => (name in vars ? String(vars[name]) : whole));
}

export function isLang(value: unknown): value is Lang {
  return value === 'ko' || value === 'en';
}

const LangContext = createContext<Lang>('ko');

export function LangProvider({ lang, children }: { lang: Lang; children: ReactNode }) {
  return <LangContext.Provider value={lang}>{children}</LangContext.Provider>;
}

export function useLang(): Lang {
  return useContext(LangContext);
}

export function useT(): Translate {
  const lang = useContext(LangContext);
  return useCallback<Translate>((key, vars) => translate(lang, key, vars), [lang]);
}
