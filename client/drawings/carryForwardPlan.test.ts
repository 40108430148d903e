import { describe, expect, it } from 'vitest';
import type { Annotation } from '../editor/annotations/annotation';
import { planCarryForward, presentIds, type PageFrame } from './carryForwardPlan';

const ann = (id: string, extra: Record<string, unknown> = {}) =>
  ({
    id,
    type: 'rect',
    source: 'user',
    status: 'active',
    pageIndex: 0,
    style: {},
    geometry: {
      type: 'rect',
      points: [
        { x: 10, y: 20 },
        { x: 30, y: 40 },
      ],
    },
    createdAt: '2026-01-01T00:00:00Z',
    updatedAt: '2026-01-01T00:00:00Z',
    ...extra,
  }) as unknown as Annotation;

const A3: PageFrame = { width: 1190, height: 842, rotation: 0 };

describe('planCarryForward', () => {
  it.each([
    ['same page', A3, 2, null],
    ['larger page', { width: 2380, height: 1684, rotation: 0 }, 2, 'scale-adjusted'],
    ['rotated page', { ...A3, rotation: 90 }, 0, 'rotation-mismatch'],
    ['rotation written as -360', { ...A3, rotation: -360 }, 2, null],
  ] as const)('%s', (_label, newPage, count, flag) => {
    const plan = planCarryForward([ann('a'), ann('b')], new Set(), A3, newPage);
    expect([plan.count, plan.flag]).toEqual([count, flag]);
  });

  it('does not count markups the new file already holds, and scales the others with fresh ids', () => {
    const present = presentIds([ann('x', { carriedFrom: 'a' }), ann('b')]);
    const plan = planCarryForward([ann('a'), ann('b'), ann('c')], present, A3, { width: 2380, height: 421, rotation: 0 }, 1700000000000);
    expect(plan.count).toBe(1);
    const [carried] = plan.annotations as Array<Annotation & { carriedFrom: string }>;
    expect(carried!.carriedFrom).toBe('c');
    expect(carried!.id).toMatch(/^carry_1700000000000_[0-9a-z]{7}$/);
    expect(carried!.geometry.points).toEqual([
      { x: 20, y: 10 },
      { x: 60, y: 20 },
    ]);
  });

  it('carries nothing from an empty list and reports no flag for it', () => {
    expect(planCarryForward([], new Set(), A3, { ...A3, rotation: 90 })).toEqual({ annotations: [], count: 0, flag: null });
  });
});
