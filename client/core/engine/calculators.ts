// The check calculators of the engine: rebar weight, rectangular section properties and the
// concrete cover comparison, each a glass-box record (inputs, formula, source, steps, result).
import { unwrap } from './measure';

export type CalcValue = number | string | boolean | null;

export interface CalcReference {
  standard: string;
  version: string;
  asOf: string;
  note: string;
}

export interface Calculation {
  /** Named inputs in the order they are shown. */
  inputs: Record<string, CalcValue>;
  formula: string;
  source: CalcReference | string;
  steps: string[];
  result: Record<string, CalcValue>;
}

export type CoverComparison = 'below_min' | 'meets_or_exceeds' | 'no_reference';

export interface CalcKey {
  key: string;
  label: string;
}

export interface CalcChoices {
  rebarSizes: string[];
  exposures: CalcKey[];
  memberTypes: CalcKey[];
}

export interface CalculatorEngine {
  /** Throws with the engine's message (e.g. an unlisted bar) when an input is unusable. */
  rebarWeight(lengthM: number, barLabel: string): Calculation;
  sectionProps(bMm: number, hMm: number): Calculation;
  coverCheck(memberType: string, exposure: string, declaredMm: number): Calculation;
  /** The tables' keys in order: bar sizes, exposures and member types with their labels. */
  choices(): CalcChoices;
  /** 3 decimals without trailing zeros ("39.8", "2"). */
  numberText(value: number): string;
}

export interface RawCalculatorModule {
  calcRebarWeight(lengthM: number, barLabel: string): string;
  calcSectionProps(b: number, h: number): string;
  calcCoverCheck(memberType: string, exposure: string, declaredMm: number): string;
  calcChoices(): string;
  calcNumberText(value: number): string;
}

export function wrapCalculators(raw: RawCalculatorModule): CalculatorEngine {
  return {
    rebarWeight: (lengthM, barLabel) => unwrap<Calculation>(raw.calcRebarWeight(lengthM, barLabel)),
    sectionProps: (b, h) => unwrap<Calculation>(raw.calcSectionProps(b, h)),
    coverCheck: (memberType, exposure, declaredMm) => unwrap<Calculation>(raw.calcCoverCheck(memberType, exposure, declaredMm)),
    choices: () => JSON.parse(raw.calcChoices()) as CalcChoices,
    numberText: (value) => raw.calcNumberText(value),
  };
}
