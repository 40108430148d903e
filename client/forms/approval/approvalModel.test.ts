import { describe, expect, it } from 'vitest';
import { checkedPlan, currentStep, isMyTurn, lineReview, readApprovalLine, rejectedStep } from './approvalModel';

const step = (order: number, assignee: string, status = 'pending', comment: string | null = null) => ({
  order,
  role: ['작성', '검토', '승인'][order],
  assignee,
  status,
  signed_at: status === 'pending' || status === 'skipped' ? null : '2026-12-17T03:04:00Z',
  signed_by: status === 'pending' || status === 'skipped' ? null : assignee,
  comment,
});
const answer = (status: string, current: number, steps: unknown[]) => ({
  id: 'l1',
  project_id: 'p',
  sheet_id: 's',
  title: '도면 승인',
  status,
  current_step: current,
  created_by: 'a',
  created_at: '2026-12-17T03:00:00Z',
  steps,
});

describe('approval line as the server answers it', () => {
  it.each([
    ['the second step is the turn', answer('in-progress', 1, [step(0, 'a', 'approved'), step(1, 'b'), step(2, 'c')]), 'b', null, null],
    ['the line ended approved', answer('approved', 2, [step(0, 'a', 'approved'), step(1, 'b', 'approved'), step(2, 'c', 'approved')]), null, 'approved', null],
    [
      'a rejection skips the steps left',
      answer('rejected', 1, [step(0, 'a', 'approved'), step(1, 'b', 'rejected', '치수 누락'), step(2, 'c', 'skipped')]),
      null,
      'rejected',
      '치수 누락',
    ],
  ])('%s', (_name, data, turn, review, reason) => {
    const line = readApprovalLine(data)!;
    expect(currentStep(line)?.assignee ?? null).toBe(turn);
    expect(lineReview(line)).toBe(review);
    expect(rejectedStep(line)?.comment ?? null).toBe(reason);
    expect(isMyTurn(line, 'b')).toBe(turn === 'b');
  });

  it('answers null for no line and refuses a malformed one', () => {
    expect(readApprovalLine(null)).toBeNull();
    expect(() => readApprovalLine({ id: 'x' })).toThrow('Malformed approval line projection');
    expect(() => readApprovalLine(answer('done', 0, [step(0, 'a')]))).toThrow('Malformed approval line projection');
    expect(() => readApprovalLine(answer('in-progress', 0, []))).toThrow('Malformed approval line projection');
  });
});

describe('setting up a line', () => {
  it.each([
    [[], { missing: 'steps' }],
    [[{ role: '  ', assignee: 'a' }], { missing: 'role' }],
    [[{ role: '검토', assignee: '' }], { missing: 'assignee' }],
    [[{ role: ' 검토 ', assignee: 'a' }], { steps: [{ role: '검토', assignee: 'a' }] }],
  ])('%j → %j', (plan, expected) => {
    expect(checkedPlan(plan)).toEqual(expected);
  });
});
