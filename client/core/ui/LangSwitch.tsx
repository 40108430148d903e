// The KO/EN switch.
import type { Lang } from '../i18n/i18n';

export function LangSwitch({ lang, onChange }: { lang: Lang; onChange(lang: Lang): void }) {
  return (
    <div className="vd-lang-switch" role="group" aria-label="KO/EN">
      {(['ko', 'en'] as const).map((l) => (
        <button key={l} type="button" aria-pressed={lang === l} onClick={() => onChange(l)}>
          {l.toUpperCase()}
        </button>
      ))}
    </div>
  );
}
