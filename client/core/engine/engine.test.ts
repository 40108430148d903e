import { describe, expect, it } from 'vitest';
import { loadEngineForNode } from './node';
import packageJson from '../../package.json';

describe('engine (WebAssembly)', () => {
  it('loads under Node and reports the release version', async () => {
    const engine = await loadEngineForNode();
    expect(engine.version()).toBe(packageJson.version);
  });
});
