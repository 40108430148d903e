import { beforeEach, describe, expect, it } from 'vitest';
import { MemoryStorage } from '../../test/memoryStorage';
import { toSheetRecord, type SheetRecord, type SheetRow } from '../sheetRecord';
import { countRefusals, linkedParts, linkedRefusal, SheetDeleteError } from './deleteOutcome';
import { chainKeyOf, favouritesKey, readFavourites, toggleFavourite } from './favouriteSheets';
import { reviewBadges } from './reviewBadges';
import { chipValues, NO_FILTER, visibleSheets, type FilterContext, type SheetFilter } from './sheetFilter';
import { sheetInfoPatch } from './sheetInfoPatch';
import { sortSheets } from './sheetOrder';

const sheet = (id: string, extra: Partial<SheetRow> = {}): SheetRecord => toSheetRecord({ id, project_id: 'p', name: id, ...extra });

// A small project: two sets, a version set, tags and classifications.
const SHEETS: SheetRecord[] = [
  sheet('s1', { code: 'A-10', name: '평면도', set_name: '건축', discipline: '건축', floor: '1F', zone: 'A' }),
  sheet('s2', { code: 'A-2', name: 'Élévation', set_name: '건축', discipline: '건축', floor: '2F', version_set_id: 'vs1' }),
  sheet('s3', { code: 'S-1', name: '기초 평면도', set_name: '구조', discipline: '구조', floor: '1F', sheet_no: 'S-1' }),
  sheet('s4', { name: 'memo', zone: 'B' }),
];
const context: FilterContext = {
  tagIdsOf: (s) => (s.id === 's1' || s.id === 's3' ? ['t-urgent'] : []),
  isFavourite: (s) => s.id === 's2' || s.id === 's3',
};

describe('sheet list filters', () => {
  const cases: [string, Partial<SheetFilter>, string[]][] = [
    ['no filter shows every sheet in code order', {}, ['s2', 's1', 's4', 's3']],
    ['set', { set: '건축' }, ['s2', 's1']],
    ['a sheet without a set is in the unsorted set', { set: '미분류' }, ['s4']],
    ['version set', { versionSetId: 'vs1' }, ['s2']],
    ['tag', { tagId: 't-urgent' }, ['s1', 's3']],
    ['discipline', { discipline: '구조' }, ['s3']],
    ['floor', { floor: '1F' }, ['s1', 's3']],
    ['zone', { zone: 'B' }, ['s4']],
    ['favourites only', { favouritesOnly: true }, ['s2', 's3']],
    ['filters combine with AND', { floor: '1F', favouritesOnly: true }, ['s3']],
    ['AND of disjoint filters shows nothing', { set: '구조', zone: 'A' }, []],
    ['search matches the name, case-insensitively and trimmed', { search: '  élévation ' }, ['s2']],
    ['search matches across code, set and floor', { search: '평면도' }, ['s1', 's3']],
    ['search reaches the zone', { search: 'b' }, ['s4']],
    ['search text that no field holds', { search: '없는 도면' }, []],
  ];
  it.each(cases)('%s', (_, filter, ids) => {
    expect(visibleSheets(SHEETS, { ...NO_FILTER, ...filter }, context).map((s) => s.id)).toEqual(ids);
  });

  it('offers the distinct non-empty values of each chip group, sorted', () => {
    const withBlank = [...SHEETS, sheet('s5', { floor: '  ' }), sheet('s6', { floor: 'B1' })];
    expect(chipValues(withBlank, 'floor')).toEqual(['1F', '2F', 'B1']);
    expect(chipValues(withBlank, 'zone')).toEqual(['A', 'B']);
    expect(chipValues([sheet('x')], 'discipline')).toEqual([]);
  });
});

describe('sheet order', () => {
  it.each([
    ['numbers inside codes compare by value', ['A-10', 'A-2', 'A-1'], ['A-1', 'A-2', 'A-10']],
    ['case and accents are ignored', ['f', 'É', 'd', 'e'], ['d', 'É', 'e', 'f']],
    ['the name stands in for a missing code, trimmed', ['  C', 'B-1'], ['B-1', '  C']],
  ])('%s', (_, codes, expected) => {
    const sheets = codes.map((code, i) => (code.startsWith(' ') ? sheet(`n${i}`, { name: code }) : sheet(`c${i}`, { code })));
    expect(sortSheets(sheets).map((s) => s.code || s.name)).toEqual(expected);
  });
});

describe('favourite sheets', () => {
  let store: MemoryStorage;
  beforeEach(() => {
    store = new MemoryStorage();
    globalThis.localStorage = store;
  });

  it('stores chain keys per user and project, and a new version stays a favourite', () => {
    const v1 = sheet('v1', { sheet_no: 'A-101' });
    toggleFavourite('u1', 'p1', v1);
    expect(store.getItem('vd:favSheets:u1:p1')).toBe('["A-101"]');
    expect(readFavourites('u1', 'p1').has(chainKeyOf(sheet('v2', { sheet_no: 'A-101', version_no: 2 })))).toBe(true);
    expect(readFavourites('u2', 'p1').size).toBe(0);
    toggleFavourite('u1', 'p1', v1);
    expect(readFavourites('u1', 'p1').size).toBe(0);
  });

  it('keys a sheet without a chain by its id, and a signed-out user as "anon"', () => {
    toggleFavourite(null, 'p1', sheet('loose'));
    expect(store.getItem(favouritesKey(null, 'p1'))).toBe('["loose"]');
    expect(favouritesKey(null, 'p1')).toBe('vd:favSheets:anon:p1');
  });

  it.each([['not json'], ['{"a":1}'], ['"A-101"'], ['[1, null, "A-1"]']])('reads %s as what it can', (stored) => {
    store.setItem('vd:favSheets:u1:p1', stored);
    expect([...readFavourites('u1', 'p1')]).toEqual(stored.startsWith('[') ? ['A-1'] : []);
  });
});

describe('review badges', () => {
  const statuses = [
    { value: 'none', color: null, fillAlpha: 0, themeVariable: null },
    { value: 'inReview', color: '#e08600', fillAlpha: 0.12, themeVariable: '--warn-500' },
    { value: 'approved', color: '#0e9f6e', fillAlpha: 0.12, themeVariable: '--a-500' },
    { value: 'rejected', color: '#e5484d', fillAlpha: 0.12, themeVariable: '--danger-500' },
  ];
  it('shows counted statuses in review order, never "none", zero or unknown ones', () => {
    const badges = reviewBadges({ rejected: 1, none: 5, approved: 0, inReview: 3, bogus: 2 }, statuses);
    expect(badges.map((b) => [b.label, b.count, b.color])).toEqual([
      ['review.inReview', 3, '#e08600'],
      ['review.rejected', 1, '#e5484d'],
    ]);
  });
});

describe('sheet info edits', () => {
  it.each([
    [
      { code: ' A-1 ', discipline: '', floor: '  ', zone: 'B' },
      { code: 'A-1', zone: 'B' },
    ],
    [{ discipline: '구조', floor: '', zone: '' }, { discipline: '구조' }],
    [{ code: ' ', discipline: '', floor: '', zone: '' }, null],
  ])('%j sends %j', (fields, patch) => {
    expect(sheetInfoPatch(fields)).toEqual(patch);
  });
});

describe('delete outcomes', () => {
  it.each([
    [{ issues: 2, rfis: 1, submittals: 0 }, '이슈 2건·정보요청 1건'],
    [{ issues: 0, rfis: 0, submittals: 3 }, '제출물 3건'],
    [{ issues: 0, rfis: 0, submittals: 0 }, ''],
  ])('names the linked work %j', (counts, parts) => {
    expect(linkedParts(counts)).toBe(parts);
  });

  it('counts bulk failures by refusal, recognising the server lock code but not its wording', () => {
    const failures = [
      new SheetDeleteError('잠긴 도면은 삭제할 수 없습니다', 'locked'),
      { code: 'P0001', message: '잠긴 도면입니다', details: 'sheet_locked', hint: null },
      new SheetDeleteError(linkedRefusal('이슈 1건'), 'linked'),
      new Error('ERR_SHEET_LOCKED: 잠긴 도면입니다'),
      new Error('Failed to fetch'),
    ];
    expect(countRefusals(failures)).toEqual({ locked: 2, linked: 1, other: 2 });
  });
});
