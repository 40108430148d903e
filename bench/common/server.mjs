// A throw-away veridraft-server for the benchmarks: its own data folder, a free loopback port, and
// the address and publishable key it announces once it serves.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const top = new URL('../..', import.meta.url).pathname;
const READY = /Veridraft is running at (\S+)\nPublishable key: (\S+)/;
const START_TIMEOUT_MS = 60_000;

/**
 * Starts the server (on PostgreSQL when `database` is a URL; serving the built client when `client`),
 * with `env` added to this process's environment. `ready` resolves to { url, key }; `stop` ends the
 * server and removes its data folder.
 */
export function spawnServer({ database, client = false, env = {} } = {}) {
  const dataDir = mkdtempSync(join(tmpdir(), 'vd-bench-'));
  // The benchmarks sign up many accounts: sessions come at once, without confirmation mails.
  const args = ['--listen', '127.0.0.1:0', '--data', dataDir, '--mailer-autoconfirm'];
  if (database) args.push('--database', database);
  if (client) args.push('--client', join(top, 'build/client'));
  const server = spawn(join(top, 'build/server/veridraft-server'), args, {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, ...env },
  });
  const ready = new Promise((resolve, reject) => {
    let output = '';
    let started = false;
    const timer = setTimeout(() => reject(new Error(`the server did not start: ${output}`)), START_TIMEOUT_MS);
    // Both pipes stay drained after the start, or a chatty server would block on a full pipe.
    const read = (chunk) => {
      if (started) return;
      output += chunk;
      const running = READY.exec(output);
      if (!running) return;
      started = true;
      clearTimeout(timer);
      resolve({ url: running[1], key: running[2] });
    };
    server.stdout.on('data', read);
    server.stderr.on('data', read);
    server.on('exit', () => {
      clearTimeout(timer);
      reject(new Error(`the server stopped: ${output}`));
    });
  });
  const stop = () => {
    server.kill();
    rmSync(dataDir, { recursive: true, force: true });
  };
  return { pid: server.pid, ready, stop };
}

/** spawnServer, waiting until it serves: { url, key, pid, stop }. */
export async function startServer(options) {
  const { pid, ready, stop } = spawnServer(options);
  try {
    return { ...(await ready), pid, stop };
  } catch (error) {
    stop();
    throw error;
  }
}
