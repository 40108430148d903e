// Loads a TypeScript module of the client under Node by bundling it with the client's own bundler,
// so a benchmark measures the code the editor runs.
import { pathToFileURL } from 'node:url';
import { importClientModule, repoRoot } from './clientModules.mjs';

export async function importClientSource(relativePath) {
  const { rolldown } = await importClientModule('rolldown');
  const bundle = await rolldown({ input: `${repoRoot}client/${relativePath}`, platform: 'node', logLevel: 'silent' });
  const { output } = await bundle.generate({ format: 'esm' });
  await bundle.close();
  return import(`data:text/javascript;base64,${Buffer.from(output[0].code).toString('base64')}`);
}

export { pathToFileURL };
