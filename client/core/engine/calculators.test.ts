// The check calculators through the WebAssembly module: the records arrive whole and in order.
import { beforeAll, describe, expect, it } from 'vitest';
import type { CalculatorEngine } from './calculators';
import { loadEngineForNode } from './node';

let calc: CalculatorEngine;
beforeAll(async () => {
  calc = (await loadEngineForNode()).calculators;
});

describe('calculators engine', () => {
  it('weighs D25 over 10 m and names the bar that was looked up', () => {
    const weight = calc.rebarWeight(10, 'D25');
    expect(Object.keys(weight.inputs)).toEqual(['lengthM', 'barLabel']);
    expect(weight.steps).toEqual(['호칭 D25 조회 → 단위중량 w = 3.98 kg/m (KS D 3504)', 'W = 10 m × 3.98 kg/m', 'W = 39.8 kg']);
    expect(calc.numberText(weight.result.weightKg as number)).toBe('39.8');
    expect(calc.rebarWeight(1, '2-D25').result.barLabel).toBe('D25');
    expect(weight.source).toMatchObject({ standard: 'KS D 3504', asOf: '2026-06-02' });
  });

  it('reports unusable input with the engine message', () => {
    expect(() => calc.rebarWeight(10, 'D40')).toThrow('미수록 철근 호칭 "D40"');
    expect(() => calc.sectionProps(0, 600)).toThrow('sectionProps: 폭 b 가 유효하지 않음 (b=0)');
  });

  it('compares cover without a verdict and lists the table choices', () => {
    expect(calc.coverCheck('beam_column', 'earth_exposed', 50).result).toMatchObject({ comparison: 'no_reference', minMm: null, requiresEngineerReview: true });
    expect(calc.coverCheck('beam_column', 'no_earth_indoor', 35).result).toMatchObject({ comparison: 'below_min', minMm: 40 });
    const choices = calc.choices();
    expect(choices.rebarSizes).toHaveLength(8);
    expect(choices.memberTypes.map((m) => m.key)).toEqual(['slab_wall_joist', 'beam_column', 'tie_stirrup_spiral', 'other']);
  });
});
