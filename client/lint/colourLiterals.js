/* global URL, process, console */
// Colours live in the design tokens (core/ui/tokens.css) and the named data palettes (markup,
// author, measurement and group colours, drawn on the canvas and stored with the data); a style
// sheet or a component names a token instead. Prints every colour literal elsewhere and exits 1.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = fileURLToPath(new URL('..', import.meta.url));
const SKIPPED_FOLDERS = new Set(['node_modules', 'dist', 'test-results', 'e2e', 'e2e-desktop', 'test']);
const CHECKED = /\.(css|tsx)$/;
/** The token file itself; palettes are `.ts` data modules, which this check does not read. */
const TOKEN_FILES = new Set(['core/ui/tokens.css']);
const COLOUR = /#[0-9a-fA-F]{3,8}\b|\brgba?\(|\bhsla?\(/g;

/** The colour literals of one file's text, as "line: text" entries. */
export function colourLiterals(text) {
  const found = [];
  text.split('\n').forEach((line, index) => {
    // An HTML entity such as &#123; is not a colour.
    const code = line.replace(/&#\d+;/g, '');
    for (const match of code.matchAll(COLOUR)) found.push(`${index + 1}: ${match[0]}`);
  });
  return found;
}

function* sourceFiles(folder) {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    if (entry.isDirectory()) {
      if (!SKIPPED_FOLDERS.has(entry.name)) yield* sourceFiles(join(folder, entry.name));
    } else if (CHECKED.test(entry.name) && !entry.name.includes('.test.')) {
      yield join(folder, entry.name);
    }
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  let failed = false;
  for (const file of sourceFiles(ROOT)) {
    const name = relative(ROOT, file);
    if (TOKEN_FILES.has(name)) continue;
    for (const hit of colourLiterals(readFileSync(file, 'utf8'))) {
      console.error(`${name}:${hit} — use a token from core/ui/tokens.css`);
      failed = true;
    }
  }
  process.exit(failed ? 1 : 0);
}
