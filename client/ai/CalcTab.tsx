// "계산": the check calculators as glass boxes — inputs, formula, source, steps and result, never a
// verdict. Korean whatever the interface language; the calculations are the engine's.
import { useMemo, useState } from 'react';
import type { CalcReference, Calculation, CalculatorEngine } from '../core/engine/calculators';
import { koreanText as k } from '../core/i18n/i18n';
import { Badge } from '../core/ui/Badge';
import { Select } from '../core/ui/Select';

type Calculator = 'rebar' | 'section' | 'cover';

interface Inputs {
  bar: string;
  lengthM: number;
  b: number;
  h: number;
  memberType: string;
  exposure: string;
  declaredMm: number;
}

const CALCULATOR_LABEL = { rebar: 'calc.rebar', section: 'calc.section', cover: 'calc.cover' } as const;

const DEFAULTS: Inputs = { bar: 'D25', lengthM: 10, b: 300, h: 600, memberType: 'beam_column', exposure: 'no_earth_indoor', declaredMm: 40 };

function run(engine: CalculatorEngine, which: Calculator, inputs: Inputs): { calc: Calculation } | { error: string } {
  try {
    if (which === 'rebar') return { calc: engine.rebarWeight(inputs.lengthM, inputs.bar) };
    if (which === 'section') return { calc: engine.sectionProps(inputs.b, inputs.h) };
    return { calc: engine.coverCheck(inputs.memberType, inputs.exposure, inputs.declaredMm) };
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  }
}

function NumberInput({ label, value, step, min, onChange }: { label: string; value: number; step: number; min: number; onChange(v: number): void }) {
  return (
    <label className="vd-ai-field">
      <span>{label}</span>
      <input type="number" value={Number.isNaN(value) ? '' : value} step={step} min={min} onChange={(e) => onChange(e.currentTarget.valueAsNumber)} />
    </label>
  );
}

function valueText(engine: CalculatorEngine, value: unknown): string {
  if (typeof value === 'number') return engine.numberText(value);
  if (value === null || value === undefined) return '—';
  return String(value);
}

export function CalcTab({ engine }: { engine: CalculatorEngine | null }) {
  const [which, setWhich] = useState<Calculator>('rebar');
  const [inputs, setInputs] = useState<Inputs>(DEFAULTS);
  const choices = useMemo(() => engine?.choices() ?? null, [engine]);
  if (!engine || !choices) return null;
  const set = (changes: Partial<Inputs>) => setInputs((current) => ({ ...current, ...changes }));
  const outcome = run(engine, which, inputs);
  const n = (value: unknown) => valueText(engine, value);

  return (
    <section className="vd-ai-calc" title={k('calc.tooltip')} data-testid="ai-calc">
      <header>
        <strong>{k('calc.title')}</strong>
        <p className="vd-muted">{k('calc.subtitle')}</p>
      </header>
      <div className="vd-ai-segmented" role="radiogroup" aria-label={k('calc.title')}>
        {(['rebar', 'section', 'cover'] as const).map((name) => (
          <button key={name} type="button" role="radio" aria-checked={which === name} className={which === name ? 'is-on' : ''} onClick={() => setWhich(name)}>
            {k(CALCULATOR_LABEL[name])}
          </button>
        ))}
      </div>
      <div className="vd-ai-inputs">
        {which === 'rebar' && (
          <>
            <label className="vd-ai-field">
              <span>{k('calc.barLabel')}</span>
              <Select
                label={k('calc.barLabel')}
                value={inputs.bar}
                options={choices.rebarSizes.map((s) => ({ value: s, label: s }))}
                onChange={(bar) => set({ bar })}
              />
            </label>
            <NumberInput label={k('calc.length')} value={inputs.lengthM} step={0.5} min={0} onChange={(lengthM) => set({ lengthM })} />
          </>
        )}
        {which === 'section' && (
          <>
            <NumberInput label={k('calc.width')} value={inputs.b} step={10} min={1} onChange={(b) => set({ b })} />
            <NumberInput label={k('calc.height')} value={inputs.h} step={10} min={1} onChange={(h) => set({ h })} />
          </>
        )}
        {which === 'cover' && (
          <>
            <label className="vd-ai-field">
              <span>{k('calc.memberType')}</span>
              <Select
                label={k('calc.memberType')}
                value={inputs.memberType}
                options={choices.memberTypes.map((m) => ({ value: m.key, label: m.label }))}
                onChange={(memberType) => set({ memberType })}
              />
            </label>
            <label className="vd-ai-field">
              <span>{k('calc.exposure')}</span>
              <Select
                label={k('calc.exposure')}
                value={inputs.exposure}
                options={choices.exposures.map((m) => ({ value: m.key, label: m.label }))}
                onChange={(exposure) => set({ exposure })}
              />
            </label>
            <NumberInput label={k('calc.declared')} value={inputs.declaredMm} step={5} min={0} onChange={(declaredMm) => set({ declaredMm })} />
          </>
        )}
      </div>
      {'error' in outcome ? (
        <p role="alert" className="vd-ai-error">
          {k('calc.checkInput')} — {outcome.error}
        </p>
      ) : (
        <CalcResult which={which} calc={outcome.calc} n={n} />
      )}
      <footer className="vd-muted">{k('calc.footer')}</footer>
    </section>
  );
}

function CalcResult({ which, calc, n }: { which: Calculator; calc: Calculation; n(value: unknown): string }) {
  const source = calc.source;
  const r = calc.result;
  return (
    <div className="vd-ai-calc-result" data-testid="ai-calc-result">
      <h4>{k('calc.inputs')}</h4>
      <dl>
        {Object.entries(calc.inputs).map(([key, value]) => (
          <div key={key}>
            <dt>{key}</dt>
            <dd>{n(value)}</dd>
          </div>
        ))}
      </dl>
      <h4>{k('calc.formula')}</h4>
      <code>{calc.formula}</code>
      <h4>{k('calc.source')}</h4>
      {typeof source === 'string' ? <p>{source}</p> : <ReferenceBlock reference={source} />}
      <h4>{k('calc.steps')}</h4>
      <ol>
        {calc.steps.map((step, index) => (
          <li key={index}>{step}</li>
        ))}
      </ol>
      <h4>{k('calc.result')}</h4>
      {which === 'rebar' && (
        <p className="vd-ai-calc-main" data-testid="ai-calc-weight">
          <strong>{n(r.weightKg)}</strong> {'kg'} <span className="vd-muted">{k('calc.weight')}</span>
        </p>
      )}
      {which === 'section' && (
        <dl>
          <div>
            <dt>{k('calc.area')}</dt>
            <dd>{`${n(r.area)} mm²`}</dd>
          </div>
          <div>
            <dt>{k('calc.inertia')}</dt>
            <dd>{`${n(r.momentOfInertia)} mm⁴`}</dd>
          </div>
          <div>
            <dt>{k('calc.modulus')}</dt>
            <dd>{`${n(r.sectionModulus)} mm³`}</dd>
          </div>
          <div>
            <dt>{k('calc.radius')}</dt>
            <dd>{`${n(r.radiusOfGyration)} mm`}</dd>
          </div>
        </dl>
      )}
      {which === 'cover' && (
        <>
          <Badge tone={r.comparison === 'below_min' ? 'warning' : r.comparison === 'no_reference' ? 'neutral' : 'success'}>
            {k(r.comparison === 'below_min' ? 'calc.below' : r.comparison === 'no_reference' ? 'calc.noReference' : 'calc.meets')}
          </Badge>
          <dl>
            <div>
              <dt>{k('calc.minCover')}</dt>
              <dd>{r.minMm === null ? '—' : `${n(r.minMm)} mm`}</dd>
            </div>
            <div>
              <dt>{k('calc.declaredCover')}</dt>
              <dd>{n(r.declaredMm)} mm</dd>
            </div>
          </dl>
          <p>{String(r.note)}</p>
          <p className="vd-ai-banner">{k('calc.engineer')}</p>
        </>
      )}
    </div>
  );
}

function ReferenceBlock({ reference }: { reference: CalcReference }) {
  return (
    <div className="vd-ai-reference">
      <Badge tone="accent">{reference.standard}</Badge> <span>{reference.version}</span>
      <p className="vd-muted">{k('calc.asOf', { date: reference.asOf })}</p>
      <p className="vd-muted">{reference.note}</p>
    </div>
  );
}
