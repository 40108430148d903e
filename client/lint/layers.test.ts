import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { describe, expect, it } from 'vitest';
import { LAYERS, OUTSIDE_LAYERS } from './layers.js';

const CLIENT = resolve(import.meta.dirname, '..');
type Graph = ReadonlyMap<string, ReadonlySet<string>>;

/** A cycle as the list of folders along it, or null. */
function cycleOf(graph: Graph): string[] | null {
  const state = new Map<string, 'open' | 'done'>();
  const walk = (node: string, path: string[]): string[] | null => {
    if (state.get(node) === 'done') return null;
    if (state.get(node) === 'open') return [...path.slice(path.indexOf(node)), node];
    state.set(node, 'open');
    for (const next of graph.get(node) ?? []) {
      const found = walk(next, [...path, node]);
      if (found) return found;
    }
    state.set(node, 'done');
    return null;
  };
  for (const node of graph.keys()) {
    const found = walk(node, []);
    if (found) return found;
  }
  return null;
}

/** Folder → the folders its non-test sources import from (relative imports only). */
function importGraph(): Graph {
  const graph = new Map<string, Set<string>>();
  const folderOf = (path: string) => relative(CLIENT, path).split(sep)[0]!;
  const visit = (folder: string) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) visit(path);
      else if (/\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name)) {
        const from = folderOf(path);
        for (const match of readFileSync(path, 'utf8').matchAll(/(?:from|import)\s*\(?\s*'(\.[^'?]+)/g)) {
          const to = folderOf(resolve(dirname(path), match[1]!));
          if (to !== from && to in LAYERS) (graph.get(from) ?? graph.set(from, new Set()).get(from)!).add(to);
        }
      }
    }
  };
  for (const entry of readdirSync(CLIENT, { withFileTypes: true })) {
    if (entry.isDirectory() && !OUTSIDE_LAYERS.includes(entry.name)) visit(join(CLIENT, entry.name));
  }
  return graph;
}

describe('client folder layers', () => {
  it('finds a cycle when there is one', () => {
    expect(
      cycleOf(
        new Map([
          ['a', new Set(['b'])],
          ['b', new Set(['c'])],
          ['c', new Set(['a'])],
        ]),
      ),
    ).toEqual(['a', 'b', 'c', 'a']);
    expect(
      cycleOf(
        new Map([
          ['a', new Set(['b'])],
          ['b', new Set<string>()],
        ]),
      ),
    ).toBeNull();
  });

  it('the layer table allows no cycle and names only folders it has', () => {
    const table = new Map(Object.entries(LAYERS).map(([folder, allowed]) => [folder, new Set(allowed)]));
    expect(cycleOf(table)).toBeNull();
    for (const allowed of table.values()) for (const folder of allowed) expect(Object.keys(LAYERS)).toContain(folder);
  });

  it('every client folder is in the table, and the imports between folders form no cycle', () => {
    const folders = readdirSync(CLIENT, { withFileTypes: true })
      .filter((entry) => entry.isDirectory() && !entry.name.startsWith('.') && !OUTSIDE_LAYERS.includes(entry.name))
      .map((entry) => entry.name);
    expect(folders.filter((folder) => !(folder in LAYERS))).toEqual([]);
    const graph = importGraph();
    expect(cycleOf(graph)).toBeNull();
    for (const [from, targets] of graph) for (const to of targets) expect(LAYERS[from], `${from} → ${to}`).toContain(to);
  });
});
