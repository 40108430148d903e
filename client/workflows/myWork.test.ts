import { describe, expect, it } from 'vitest';
import type { IssueRow } from './issueModel';
import { workEntries } from './myWork';
import type { RfiRow } from './rfiModel';
import type { SubmittalRow } from './submittalModel';

const issue = (number: number, status: string, due: string | null) =>
  ({ id: `i${number}`, project_id: 'p', number, title: `I${number}`, status, due_date: due }) as IssueRow;
const rfi = (number: number, status: string, due: string | null) =>
  ({ id: `r${number}`, project_id: 'p', number, subject: `R${number}`, status, due_date: due }) as RfiRow;
const submittal = (number: number, status: string, due: string | null) =>
  ({ id: `s${number}`, project_id: 'p', number, title: `S${number}`, status, due_date: due }) as SubmittalRow;

describe('my work', () => {
  it('keeps open entries, overdue first, then dated before undated, earlier dates, items before RFIs before submittals, numbers', () => {
    const entries = workEntries(
      [issue(1, 'open', null), issue(2, 'closed', '2026-01-01'), issue(3, 'ready', '2026-12-20'), issue(4, 'inProgress', '2026-12-01')],
      [rfi(1, 'open', '2026-12-20'), rfi(2, 'answered', '2026-01-01'), rfi(3, 'void', null), rfi(4, 'inReview', '2026-11-30'), rfi(5, 'odd', null)],
      [submittal(1, 'inReview', '2026-12-20'), submittal(2, 'rejected', '2026-01-01'), submittal(3, 'revise', '2026-11-01'), submittal(4, 'approved', null)],
      '2026-12-10',
    );
    expect(entries.map((e) => `${e.title}${e.overdue ? '!' : ''}`)).toEqual(['S3!', 'R4!', 'I4!', 'I3', 'R1', 'S1', 'I1', 'R5']);
  });
});
