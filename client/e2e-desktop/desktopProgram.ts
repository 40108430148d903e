// Starts the real desktop program (build/host/veridraft, with the client embedded in it) on the X
// display the test runs under, opens its web view's DevTools port and attaches Playwright to the
// program's one page, as a user's window.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Browser, type Page } from '@playwright/test';
import { desktopProgram } from '../test/harness/paths';
import { freePort } from '../test/harness/postgres';
import { onExit } from '../test/harness/teardown';
import { supportPlaywrightInOlderWebView } from './webViewCompat';

export interface RunningProgram {
  page: Page;
  /** The program's home folder (its profile, instance name and settings live under it). */
  home: string;
  /** The environment it runs with, for a second launch as the same user. */
  env: NodeJS.ProcessEnv;
  /** Its standard output and error so far. */
  output(): string;
  /** Resolves with the exit code once the program ends by itself. */
  exited: Promise<number | null>;
  stop(): Promise<void>;
}

export interface ProgramOptions {
  args: string[];
  /** Extra environment. */
  env?: Record<string, string>;
}

async function waitForDevTools(port: number, child: ChildProcess, output: () => string): Promise<void> {
  const deadline = Date.now() + 60_000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`the program ended (${child.exitCode}) before its window opened:\n${output()}`);
    try {
      if ((await fetch(`http://127.0.0.1:${port}/json/version`)).ok) return;
    } catch {
      // Not listening yet.
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  throw new Error(`the program's DevTools port never answered:\n${output()}`);
}

async function programPage(browser: Browser): Promise<Page> {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const page = browser
      .contexts()[0]
      ?.pages()
      .find((candidate) => candidate.url().startsWith('veridraft://'));
    if (page) return page;
    if (Date.now() > deadline) throw new Error('the program shows no page of its own');
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

export async function startProgram(options: ProgramOptions): Promise<RunningProgram> {
  const home = mkdtempSync(join(tmpdir(), 'vd-desktop-'));
  const port = await freePort();
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    // A home of its own: its own instance name, profile and storage.
    HOME: home,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_RUNTIME_DIR: home,
    QTWEBENGINE_CHROMIUM_FLAGS: '--ignore-gpu-blocklist',
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    ...options.env,
  };
  const child = spawn(desktopProgram, options.args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  // Drained always: Chromium stalls once a pipe is full.
  child.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<number | null>((resolve) => child.once('exit', (code) => resolve(code)));
  const removeHook = onExit(() => {
    child.kill('SIGKILL');
    rmSync(home, { recursive: true, force: true });
  });

  let browser: Browser | null = null;
  const stop = async () => {
    removeHook();
    await browser?.close().catch(() => undefined);
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    }
    rmSync(home, { recursive: true, force: true });
  };

  try {
    await waitForDevTools(port, child, () => output);
    // The web view's browser has no context management of its own: Playwright must not set its defaults.
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
    const page = await programPage(browser);
    await supportPlaywrightInOlderWebView(page);
    return { page, home, env, output: () => output, exited, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
