// Which client folders a folder may import from: `core` ← `editor` ← feature folders ← the views
// that compose them ← the project views ← the shell. Each list names every folder allowed, so the
// graph between folders stays acyclic (a test checks that it does). Test code (`*.test.ts`,
// `test/`, `e2e/`, `e2e-desktop/`) may import anything.
export const LAYERS = {
  core: [],
  editor: ['core'],
  export: ['core', 'editor'],
  sync: ['core', 'editor', 'export'],
  measure: ['core', 'editor', 'sync'],
  collab: ['core', 'editor', 'sync'],
  notify: ['core'],
  members: ['core', 'notify'],
  chat: ['core', 'notify'],
  workflows: ['core', 'editor', 'notify'],
  forms: ['core', 'editor', 'export', 'notify', 'workflows'],
  agents: ['core'],
  orgs: ['core'],
  ai: ['core', 'editor', 'notify', 'workflows'],
  views: ['core', 'editor', 'export', 'sync', 'measure', 'collab', 'ai', 'notify', 'workflows'],
  drawings: ['core', 'editor', 'export', 'sync', 'measure', 'collab', 'members', 'notify', 'chat', 'workflows', 'forms', 'ai', 'views'],
  app: [
    'core',
    'editor',
    'export',
    'sync',
    'measure',
    'collab',
    'members',
    'notify',
    'chat',
    'workflows',
    'forms',
    'ai',
    'views',
    'drawings',
    'agents',
    'orgs',
  ],
};

/** Folders whose files are test code or declarations, outside the layers. */
export const OUTSIDE_LAYERS = ['test', 'e2e', 'e2e-desktop', 'types', 'lint', 'node_modules', 'dist', 'test-results'];
