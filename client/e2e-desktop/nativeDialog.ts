// Answers the program's native file dialogs as a user does: the dialog takes the keyboard focus when
// it opens; the path is typed into its file name field and Enter pressed (xdotool on the test's X
// display). Nothing in the program knows it is being tested.
import { execFileSync } from 'node:child_process';

/** The window holding the keyboard focus; empty when none does (no window manager gives it out). */
function focusedWindow(): string {
  try {
    return execFileSync('xdotool', ['getwindowfocus'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return '';
  }
}

async function waitFor<T>(what: string, probe: () => T | null, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = probe();
    if (value !== null) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/**
 * Runs `open`, which must make the program show a file dialog, then chooses `path` in it (replacing
 * whatever name the dialog suggests) and waits until the dialog has closed.
 */
export async function chooseInFileDialog(open: () => Promise<void>, path: string): Promise<void> {
  const window = focusedWindow();
  await open();
  const dialog = await waitFor('the file dialog', () => {
    const focused = focusedWindow();
    return focused !== '' && focused !== window ? focused : null;
  });
  execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
  execFileSync('xdotool', ['type', '--delay', '5', path]);
  execFileSync('xdotool', ['key', 'Return']);
  await waitFor('the file dialog to close', () => (focusedWindow() !== dialog ? true : null));
}
