// ESLint rule: a relative import may only reach a client folder that its own folder's layer allows
// (see layers.js). Imports inside one folder, of packages, and of files outside the folders are free.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { LAYERS, OUTSIDE_LAYERS } from './layers.js';

const CLIENT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

function folderOf(file) {
  const parts = path.relative(CLIENT, file).split(path.sep);
  return parts.length > 1 && parts[0] !== '..' ? parts[0] : null;
}

export const importLayers = {
  meta: {
    type: 'problem',
    docs: { description: 'Imports between client folders go one way, down the layers' },
    schema: [],
    messages: {
      upward: '{{from}}/ may not import from {{to}}/: it may import from {{allowed}}.',
      unknown: '{{folder}}/ is not in the layer table (client/lint/layers.js); add it there.',
    },
  },
  create(context) {
    const from = folderOf(context.filename);
    if (!from || OUTSIDE_LAYERS.includes(from)) return {};
    const check = (node, source) => {
      if (!source || typeof source.value !== 'string' || !source.value.startsWith('.')) return;
      const allowed = LAYERS[from];
      if (!allowed) {
        context.report({ node, messageId: 'unknown', data: { folder: from } });
        return;
      }
      const to = folderOf(path.resolve(path.dirname(context.filename), source.value.split('?')[0]));
      if (!to || to === from || OUTSIDE_LAYERS.includes(to) || allowed.includes(to)) return;
      context.report({ node: source, messageId: 'upward', data: { from, to, allowed: allowed.join(', ') || 'no other folder' } });
    };
    return {
      ImportDeclaration: (node) => check(node, node.source),
      ImportExpression: (node) => check(node, node.source),
      ExportNamedDeclaration: (node) => check(node, node.source),
      ExportAllDeclaration: (node) => check(node, node.source),
    };
  },
};
