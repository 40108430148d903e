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

/** The text for `key` in Korean, for the panels that speak Korean whatever the interface language. */
export function koreanText(key: TextKey, vars?: TextVars): string {
  return translate('ko', key, vars);
}

// The interface language for code outside the view tree (services, tools, status texts); the shell's
// provider keeps it current. Views use `useT` instead, so that they render again on a switch.
let interfaceLang: Lang = 'ko';

/** The text for `key` in the interface language, for code that is not a view. */
export function uiText(key: TextKey, vars?: TextVars): string {
  return translate(interfaceLang, key, vars);
}

const LangContext = createContext<Lang>('ko');

export function LangProvider({ lang, children }: { lang: Lang; children: ReactNode }) {
  interfaceLang = lang;
  return <LangContext.Provider value={lang}>{children}</LangContext.Provider>;
}

export function useLang(): Lang {
  return useContext(LangContext);
}

export function useT(): Translate {
  const lang = useContext(LangContext);
  return useCallback<Translate>((key, vars) => translate(lang, key, vars), [lang]);
}
