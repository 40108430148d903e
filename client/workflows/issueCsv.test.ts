import { describe, expect, it } from 'vitest';
import { loadEngineForNode } from '../core/engine/node';
import { translate } from '../core/i18n/i18n';
import type { MemberSummary } from '../core/projects/projectSummary';
import { exportDate, issueCsvFileName, issueCsvLines } from './issueCsv';
import type { IssueRow } from './issueModel';

const member: MemberSummary = { id: 'u-1', name: '김편집', email: '', role: 'editor', status: 'active', initial: '김', color: '' };
const row: IssueRow = {
  id: 'i1',
  project_id: 'p',
  number: 7,
  title: '균열, "A" 구역',
  description: '=cmd|calc',
  status: 'ready',
  priority: 'urgent',
  severity: 'major',
  assignee: 'u-1',
  due_date: '2026-12-31',
  created_by: 'abcdef0123456789',
  created_at: '2026-12-16T16:30:00Z',
  updated_at: null,
  chain_id: '0123456789abcdef',
  sheet_id: null,
  page_index: 0,
  pin_x: 0,
  pin_y: 0,
  recheck_round: 0,
  stamp_id: null,
  source_rfi_id: null,
};

describe('the inspection item CSV', () => {
  it('writes labels, names and local dates, guarded and quoted by the engine', async () => {
    const t = (key: Parameters<typeof translate>[1], vars?: Record<string, string | number>) => translate('ko', key, vars);
    const lines = issueCsvLines(t, [row], [member]);
    expect(lines[1]).toEqual([
      '7',
      '01234567',
      '균열, "A" 구역',
      '재검측요청',
      '긴급',
      '중요',
      '김편집',
      '2026-12-31',
      'abcdef01',
      exportDate(row.created_at),
      '=cmd|calc',
    ]);
    const text = (await loadEngineForNode()).measure.csvDocument(lines);
    expect(text.split('\r\n')[1]).toBe(
      `7,01234567,"균열, ""A"" 구역",재검측요청,긴급,중요,김편집,2026-12-31,abcdef01,${exportDate(row.created_at)},'=cmd|calc`,
    );
    expect(lines[0]?.[0]).toBe('번호');
  });

  it('dates timestamps by the local day and names the file by it', () => {
    expect(exportDate('2026-12-31')).toBe('2026-12-31');
    expect(exportDate(new Date(2026, 11, 17, 0, 10).toISOString())).toBe('2026-12-17');
    expect(issueCsvFileName(new Date(2026, 2, 7, 23, 59))).toBe('검측목록_20260307.csv');
  });
});
