// Korean text in client source outside the catalogues is a text the English interface cannot show.
// The rule, read on the syntax tree (comments never count):
// - the Korean catalogue modules (core/i18n/ko) hold the texts;
// - tests, the test harness and the end-to-end suites may hold Korean content and expected texts;
// - a diagnostics log message (the message argument of `.info`, `.warn`, `.error`, `.debug`) keeps
//   its wording: the log is a support record, and its messages are named where they are specified;
// - the files listed in DATA hold Korean that is data, not interface text (each says why).
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const CLIENT = join(import.meta.dirname, '..', '..');
const HANGUL = /[\u1100-\u11ff\u3130-\u318f\uac00-\ud7a3]/;
const SKIPPED_FOLDERS = new Set(['node_modules', 'dist', 'e2e', 'e2e-desktop', 'test']);
const LOG_CALLS = new Set(['info', 'warn', 'error', 'debug']);

const DATA: Readonly<Record<string, string>> = {
  'core/engine/measure.ts': 'the engine’s area unit codes "㎡" and "평", which the take-off CSV writes',
  'core/projects/demoProjects.ts': 'the sample projects of demo mode are content',
  'core/projects/projectSummary.ts': 'the unsorted set name is stored as the set of uploaded sheets',
  'core/auth/demoSignIn.ts': 'the demo user is a sample account',
  'editor/annotations/annotation.ts': 'the base layer name is stored in every markup row',
  'editor/tools/symbols.ts': 'KS symbol names become the labels of the markups they place',
  'editor/kernels/palette.ts': 'the palette’s Korean colour names, as specified',
  'editor/layers/layerModel.ts': 'automatic layer names ("레이어 <n>") are stored in markups',
  'editor/toolchest/builtinSets.ts': 'the built-in tools’ names, labels and subjects are written into markups',
  'editor/toolchest/saveAsTool.ts': 'a saved tool’s name is stored with the tool, made from colour and kind words as specified',
  'measure/tools/countCategories.ts': 'count category names are the subjects written into markups',
  'measure/tools/measurementRecords.ts': 'the default count subject written into markups',
  'ai/axRecords.ts': 'the review output types "모순", "누락", "이상치" are values of the AI proxy’s answers',
  'ai/kernels/commandRouting.ts': 'the command bar’s vocabulary, matched in what the user types',
  'forms/formModel.ts': 'weather choices, inspection types and the default checklist are stored in the forms as written',
};

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return SKIPPED_FOLDERS.has(entry.name) ? [] : sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

function isLogMessage(node: ts.Node): boolean {
  for (let child = node, parent = node.parent; parent; child = parent, parent = parent.parent) {
    if (ts.isCallExpression(parent)) {
      const callee = parent.expression;
      return ts.isPropertyAccessExpression(callee) && LOG_CALLS.has(callee.name.text) && parent.arguments[1] === child;
    }
  }
  return false;
}

/** "file:line: text" for each Korean string, template part or JSX text outside the rule. */
function koreanOutsideCatalogues(path: string): string[] {
  const text = readFileSync(path, 'utf8');
  const file = ts.createSourceFile(path, text, ts.ScriptTarget.Latest, true, path.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const found: string[] = [];
  const visit = (node: ts.Node) => {
    const literal = ts.isStringLiteralLike(node) || ts.isJsxText(node) || ts.isTemplateHead(node) || ts.isTemplateMiddle(node) || ts.isTemplateTail(node);
    if (literal && HANGUL.test(node.text) && !isLogMessage(node)) {
      found.push(`${relative(CLIENT, path)}:${file.getLineAndCharacterOfPosition(node.getStart()).line + 1}: ${node.text.trim().slice(0, 60)}`);
    }
    ts.forEachChild(node, visit);
  };
  visit(file);
  return found;
}

describe('client source', () => {
  it('holds no Korean text outside the catalogues, the log and the data files', () => {
    const catalogues = join(CLIENT, 'core', 'i18n', 'ko') + sep;
    const files = sourceFiles(CLIENT).filter((path) => !path.startsWith(catalogues) && !(relative(CLIENT, path).split(sep).join('/') in DATA));
    expect(files.length).toBeGreaterThan(100);
    expect(files.flatMap(koreanOutsideCatalogues)).toEqual([]);
    // Parses every source file: seconds on a busy machine.
  }, 60_000);

  it('finds a Korean label in a view, and lets a log message keep its Korean', () => {
    const probe = (source: string) => {
      const file = ts.createSourceFile('probe.tsx', source, ts.ScriptTarget.Latest, true, ts.ScriptKind.TSX);
      const hits: string[] = [];
      const visit = (node: ts.Node) => {
        if ((ts.isStringLiteralLike(node) || ts.isJsxText(node)) && HANGUL.test(node.text) && !isLogMessage(node)) hits.push(node.text.trim());
        ts.forEachChild(node, visit);
      };
      visit(file);
      return hits;
    };
    expect(probe("const a = <button title='저장'>열기</button>;")).toEqual(['저장', '열기']);
    expect(probe("diagnostics().warn('markup', '저장 실패', { n: '값' });")).toEqual(['값']);
    expect(probe('// 주석은 세지 않습니다\nconst b = 1;')).toEqual([]);
  });
});
