import { describe, expect, it } from 'vitest';
import { markup } from '../kernels/testAnnotations';
import { withPreset } from '../tools/presetStyle';
import { BUILTIN_SETS, SYMBOL_TOOLS } from './builtinSets';
import { colourWord, myToolName, newMyToolId, toolFromMarkup } from './saveAsTool';
import { parseMyTools, presetOf, searchEntries, toolForTemplate, type TemplateTool, type ToolSet } from './toolChestModel';

const tool = (id: string, annotationType = 'rect', extra: Partial<TemplateTool> = {}): TemplateTool => ({
  id,
  name: id,
  kind: 'markup-template',
  builtin: false,
  template: { annotationType, style: { strokeColor: '#DC2626' } },
  ...extra,
});

describe('built-in sets', () => {
  it('are the five review sets with their tools in order', () => {
    expect(BUILTIN_SETS.map((s) => [s.id, s.name, s.tools.length])).toEqual([
      ['builtin:architect', '건축 검토', 5],
      ['builtin:structural', '구조 검토', 5],
      ['builtin:contractor', '시공 검토', 5],
      ['builtin:mep', '설비/전기 검토', 5],
      ['builtin:measure', '일반 측정', 5],
    ]);
    expect(SYMBOL_TOOLS.map((s) => s.id)).toContain('symbol:door-single-swing');
  });

  it.each([
    ['set:architect:rev-cloud', { annotationType: 'cloud', style: { strokeColor: '#DC2626', strokeWidth: 1.75, dashPattern: [4, 3] } }],
    [
      'set:architect:highlight',
      { annotationType: 'highlight', style: { strokeColor: '#EAB308', strokeWidth: 1.5, fillColor: 'rgba(234,179,8,0.32)', fillOpacity: 0.32 } },
    ],
    ['set:architect:note', { annotationType: 'text', style: { strokeColor: '#DC2626', strokeWidth: 1.5, fontColor: '#DC2626', fontSize: 14 } }],
    [
      'set:architect:rev-callout',
      { annotationType: 'callout', label: '수정요청', style: { strokeColor: '#DC2626', strokeWidth: 1.5, fontColor: '#DC2626', fontSize: 14 } },
    ],
    ['set:contractor:rework', { annotationType: 'rect', reviewStatus: 'rejected', style: { strokeColor: '#DC2626', strokeWidth: 1.75 } }],
    ['set:mep:count-light', { annotationType: 'count', subject: '조명', countSubject: '조명', style: { strokeColor: '#D97706', strokeWidth: 1.5 } }],
    ['set:measure:area-floor', { annotationType: 'area', subject: '바닥 마감', style: { strokeColor: '#2563EB', strokeWidth: 1.75 } }],
  ])('%s has its kind and style', (id, template) => {
    const found = BUILTIN_SETS.flatMap((s) => s.tools).find((t) => t.id === id);
    expect(found && found.kind === 'markup-template' && found.template).toEqual(template);
  });
});

describe('templates arm tools', () => {
  it.each([
    ['text', 'markup-text'],
    ['cloud', 'markup-cloud'],
    ['line', 'markup-polyline'],
    ['measurement', 'measure-area'],
    ['dimension', 'measure-length'],
    ['count', 'measure-count'],
    ['something-new', 'markup-rect'],
  ])('%s → %s', (annotationType, name) => {
    expect(toolForTemplate({ annotationType, style: {} })).toBe(name);
  });

  it('lays the preset style over the tool defaults, member by member', () => {
    const preset = presetOf({ annotationType: 'cloud', style: { strokeColor: '#DC2626', dashPattern: [4, 3] }, reviewStatus: 'approved' });
    expect(withPreset({ strokeColor: '#0e9f6e', fillColor: 'rgba(0,0,0,0)', strokeWidth: 1.5 }, preset)).toEqual({
      strokeColor: '#DC2626',
      fillColor: 'rgba(0,0,0,0)',
      strokeWidth: 1.5,
      dashPattern: [4, 3],
    });
    expect(preset.reviewStatus).toBe('approved');
  });
});

describe('my tools', () => {
  it.each([
    ['no value', null, []],
    ['another version', { version: 2, tools: [tool('a')] }, []],
    ['tools not a list', { version: 1, tools: {} }, []],
  ])('ignores %s whole', (_case, value, ids) => {
    expect(parseMyTools(value).map((t) => t.id)).toEqual(ids);
  });

  it('drops single entries that are not well-formed template tools', () => {
    const value = {
      version: 1,
      tools: [
        tool('good'),
        { ...tool('no-name'), name: 3 },
        { ...tool('symbol'), kind: 'symbol' },
        { ...tool('no-style'), template: { annotationType: 'rect' } },
        { ...tool('no-type'), template: { style: {} } },
        'text',
      ],
    };
    expect(parseMyTools(value).map((t) => t.id)).toEqual(['good']);
  });

  it('searches names, set names and descriptions, each entry once', () => {
    const mine: ToolSet = { id: 'my', name: '내 도구', builtin: false, tools: [tool('x', 'rect', { name: '빨간 사각형' })] };
    const recent: ToolSet = { id: 'recent', name: '최근', builtin: false, tools: [mine.tools[0]!] };
    expect(searchEntries([recent, mine, ...BUILTIN_SETS], '사각형').map((e) => e.id)).toEqual(['x']);
    expect(searchEntries(BUILTIN_SETS, 'mep').map((e) => e.id)).toHaveLength(5);
    expect(searchEntries(BUILTIN_SETS, 'zzz')).toEqual([]);
  });
});

describe('saving a markup as a tool', () => {
  it.each([
    ['a given name', markup('rect', 'rect', [], { label: '벽' }), ' 내 펜 ', '내 펜'],
    ['the label', markup('text', 'point', [], { label: ' 확인 ' }), undefined, '확인'],
    ['a red cloud without a label', markup('cloud', 'polygon', [], { style: { strokeColor: '#DC2626' } }), undefined, '빨간 마크업'],
    ['the font colour when there is no stroke', markup('text', 'point', [], { style: { fontColor: '#2563EB' } }), undefined, '파란 텍스트'],
    ['the largest channel of an rgba fill', markup('rect', 'rect', [], { style: { fillColor: 'rgba(10,200,30,0.2)' } }), undefined, '초록 사각형'],
    ['no colour word', markup('measurement', 'polygon', [], { style: { strokeColor: '#0D9488' } }), undefined, '측정 도구'],
  ])('is named from %s', (_case, a, given, name) => {
    expect(myToolName(a, given)).toBe(name);
  });

  it.each([
    ['#F59E0B', '주황'],
    ['yellow', '노란'],
    ['#7c3aed', '보라'],
    ['#111827', '검정'],
    ['rgb(10,10,10)', null],
  ])('colour word of %s', (colour, word) => expect(colourWord(colour)).toBe(word));

  it.each([
    [
      'a count marker arms the count tool with its category',
      markup('measurement', 'point', [], { countSubject: '기둥', payload: { measurement: { type: 'count', count: 1 } } }),
      'count',
      'measure-count',
    ],
    ['an area measurement arms the area tool', markup('measurement', 'polygon', [], { payload: { measurement: { type: 'area' } } }), 'area', 'measure-area'],
    ['a dimension arms the length tool', markup('dimension', 'line', [], { label: '1,200 mm' }), 'dimension', 'measure-length'],
    ['a placed symbol becomes a rectangle tool', markup('material-pin', 'point', []), 'rect', 'markup-rect'],
  ])('%s', (_case, a, type, toolName) => {
    const saved = toolFromMarkup(a, undefined, 'id');
    expect(saved.template.annotationType).toBe(type);
    expect(toolForTemplate(saved.template)).toBe(toolName);
  });

  it('keeps a copy of the style, the label of text and dimensions only, and the count category', () => {
    const style = { strokeColor: '#DC2626', dashPattern: [4, 3] };
    const cloud = markup('cloud', 'polygon', [], { style, label: 'x' });
    const saved = toolFromMarkup(cloud, undefined, 'id');
    expect(saved.template).toEqual({ annotationType: 'cloud', style });
    expect(saved.template.style.dashPattern).not.toBe(style.dashPattern);
    expect(toolFromMarkup(markup('dimension', 'line', [], { label: '3 m' }), undefined, 'id').template.label).toBe('3 m');
    const count = toolFromMarkup(markup('measurement', 'point', [], { countSubject: '조명', payload: { measurement: { type: 'count' } } }), undefined, 'id');
    expect(count.template.countSubject).toBe('조명');
    expect(parseMyTools({ version: 1, tools: [count] })).toEqual([count]);
    expect(newMyToolId(0, () => 0.5)).toMatch(/^mytool_0_[0-9a-z]+_iiii$/);
  });
});
