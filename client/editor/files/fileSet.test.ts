import { describe, expect, it } from 'vitest';
import type { DrawingDocument } from '../documents/drawingDocument';
import { FileSet } from './fileSet';

function fakeDoc(name: string, closed: string[]): DrawingDocument {
  return {
    pageCount: 2,
    getPageSize: () => ({ width: 10, height: 10 }),
    renderPage: async () => {},
    pageToBase64: async () => '',
    getText: async () => '',
    close: () => closed.push(name),
  };
}

function setup() {
  const closed: string[] = [];
  const set = new FileSet(async ({ name }) => {
    if (name.startsWith('bad')) throw new Error(`cannot open ${name}`);
    return fakeDoc(name, closed);
  });
  const file = (name: string) => ({ name, data: new Uint8Array([1, 2, 3]) });
  return { set, closed, file };
}

describe('file set', () => {
  it('numbers files in opening order without reusing ids and activates the newest', async () => {
    const { set, file, closed } = setup();
    expect(await set.loadFile(file('a.pdf'))).toBe('f0');
    expect(await set.addFile(file('b.pdf'))).toBe('f1');
    expect(set.snapshot().activeId).toBe('f1');
    expect(await set.loadFile(file('c.pdf'))).toBe('f2');
    expect(closed).toEqual(['a.pdf', 'b.pdf']);
    expect(set.snapshot().files.map((f) => f.fileName)).toEqual(['c.pdf']);
  });

  it('removing the active file of three activates the first remaining one', async () => {
    const { set, file, closed } = setup();
    await set.loadFile(file('a'));
    await set.addFile(file('b'));
    await set.addFile(file('c'));
    set.setActiveFile('f1');
    set.removeFile('f1');
    expect(closed).toEqual(['b']);
    expect(set.snapshot().activeId).toBe('f0');
    set.removeFile('f0');
    set.removeFile('f2');
    expect(set.snapshot()).toMatchObject({ activeId: null, state: { kind: 'idle' } });
  });

  it('a failed load or add leaves the open files as they were', async () => {
    const { set, file, closed } = setup();
    await set.loadFile(file('a'));
    expect(await set.addFile(file('bad-add'))).toBeNull();
    expect(set.snapshot()).toMatchObject({ state: { kind: 'error', message: 'cannot open bad-add' } });
    expect(set.snapshot().files).toHaveLength(1);
    set.setActiveFile('f0');
    expect(set.snapshot().state).toMatchObject({ kind: 'ready', file: { fileName: 'a' } });
    // Replacing opens the new file first: when that fails, the shown file stays open and shown.
    const replaced: string[][] = [];
    expect(await set.loadFile(file('bad-load'), (closing) => replaced.push(closing.map((f) => f.fileName)))).toBeNull();
    expect(set.lastFailure).toBe('cannot open bad-load');
    expect(closed).toEqual([]);
    expect(replaced).toEqual([]);
    expect(set.snapshot()).toMatchObject({ activeId: 'f0', state: { kind: 'ready', file: { fileName: 'a' } } });
    expect(await set.loadFile(file('b'), (closing) => replaced.push(closing.map((f) => f.fileName)))).toBe('f1');
    expect(replaced).toEqual([['a']]);
    expect(closed).toEqual(['a']);
  });

  it('keeps an untouched copy of the bytes', async () => {
    const { set } = setup();
    const data = new Uint8Array([7, 8]);
    await set.loadFile({ name: 'a', data });
    data[0] = 0;
    expect([...set.active()!.originalBuffer]).toEqual([7, 8]);
  });
});
