import { describe, expect, it } from 'vitest';
import { startChunks } from './startPreload';

const chunk = (fileName: string, isEntry: boolean, imports: string[], dynamicImports: string[], css: string[] = []) => ({
  type: 'chunk' as const,
  fileName,
  isEntry,
  imports,
  dynamicImports,
  viteMetadata: { importedCss: new Set(css) },
});

describe('startChunks', () => {
  it('names what the entry imports dynamically, with its static imports, but not the entry or the later lazy views', () => {
    const bundle = {
      'assets/index.js': chunk('assets/index.js', true, [], ['assets/start.js'], ['assets/index.css']),
      'assets/start.js': chunk('assets/start.js', false, ['assets/index.js', 'assets/shared.js'], ['assets/Editor.js'], ['assets/start.css']),
      'assets/shared.js': chunk('assets/shared.js', false, ['assets/start.js'], [], ['assets/shared.css']),
      'assets/Editor.js': chunk('assets/Editor.js', false, ['assets/shared.js'], [], ['assets/editor.css']),
      'assets/engine.wasm': { type: 'asset' as const, fileName: 'assets/engine.wasm' },
    };
    expect(startChunks(bundle)).toEqual({
      scripts: ['assets/start.js', 'assets/shared.js'],
      styles: ['assets/start.css', 'assets/shared.css'],
    });
  });

  it('names nothing when the entry loads everything statically', () => {
    expect(startChunks({ 'assets/index.js': chunk('assets/index.js', true, [], []) })).toEqual({ scripts: [], styles: [] });
  });
});
