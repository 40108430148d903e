// Lint for the client: TypeScript's recommended rules, imports that follow the folder layers, and no
// literal interface text in JSX (texts come from the catalogues in core/i18n).
import js from '@eslint/js';
import react from 'eslint-plugin-react';
import tseslint from 'typescript-eslint';
import { importLayers } from './lint/importLayers.js';

// Symbols and fixed marks that are not words; anything else a view shows comes from a catalogue.
const SYMBOLS = [
  '×',
  '↶',
  '↷',
  '‹',
  '›',
  '·',
  '—',
  '/',
  '#',
  '%',
  '+',
  '−',
  '-',
  '=',
  ':',
  '(',
  ')',
  '⚠',
  '✓',
  'ⓘ',
  '●',
  '∩',
  '↺',
  '⟳',
  '♛',
  '🗑',
  'v',
  'V',
  '㎡',
  '㎥',
  'pt',
  'mm',
  'm',
  'm =',
  'KB',
  'KO',
  'EN',
];

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'e2e/**/*-snapshots/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' }],
    },
  },
  {
    files: ['**/*.{ts,tsx,js}'],
    ignores: ['**/*.test.{ts,tsx}', 'test/**', 'e2e/**', 'e2e-desktop/**'],
    plugins: { local: { rules: { 'import-layers': importLayers } } },
    rules: { 'local/import-layers': 'error' },
  },
  {
    files: ['**/*.tsx'],
    ignores: ['**/*.test.tsx'],
    plugins: { react },
    rules: { 'react/jsx-no-literals': ['error', { noStrings: false, allowedStrings: SYMBOLS, ignoreProps: true }] },
  },
);
