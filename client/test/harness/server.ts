// Starts veridraft-server on a free loopback port with a temporary data folder, for tests.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { clientDist, serverBinary } from './paths';
import { onExit } from './teardown';

export interface RunningServer {
  url: string;
  dataDir: string;
  /** The server's output so far (stdout and stderr), for failure messages. */
  output(): string;
  stop(): Promise<void>;
}

export interface ServerOptions {
  /** Extra command-line arguments. */
  args?: string[];
  env?: Record<string, string>;
  /** Keep using this data folder instead of a new temporary one (not removed on stop). */
  dataDir?: string;
  /** Listen on this address (host:port) instead of a free port, e.g. to restart on the same one. */
  listen?: string;
  /**
   * Sign-up waits for the confirmation link, as the server does unless told otherwise. Off by default:
   * suites that are not about sign-up get a session straight from it (`--mailer-autoconfirm`).
   */
  confirmEmail?: boolean;
  /** A command the server is started under, e.g. ['prlimit', '--nofile=64'] to run it short of descriptors. */
  launcher?: string[];
  startTimeoutMs?: number;
}

const READY = /Veridraft is running at (http:\/\/\S+)/;

export async function startServer(options: ServerOptions = {}): Promise<RunningServer> {
  const ownsData = options.dataDir === undefined;
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), 'vd-server-'));
  const [command, ...prefix] = [...(options.launcher ?? []), serverBinary];
  const child: ChildProcess = spawn(
    command!,
    [
      ...prefix,
      '--listen',
      options.listen ?? '127.0.0.1:0',
      '--data',
      dataDir,
      '--client',
      clientDist,
      ...(options.confirmEmail ? [] : ['--mailer-autoconfirm']),
      ...(options.args ?? []),
    ],
    { env: { ...process.env, ...options.env }, stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let output = '';
  child.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));

  let stopped = false;
  const stop = async (): Promise<void> => {
    if (stopped) return;
    stopped = true;
    removeHook();
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    }
    if (ownsData) rmSync(dataDir, { recursive: true, force: true });
  };
  const removeHook = onExit(() => {
    child.kill('SIGKILL');
    if (ownsData) rmSync(dataDir, { recursive: true, force: true });
  });

  const url = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`veridraft-server did not start in time:\n${output}`)), options.startTimeoutMs ?? 20000);
    const check = () => {
      const match = READY.exec(output);
      if (match?.[1]) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    };
    child.stdout?.on('data', check);
    child.once('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`veridraft-server exited (${code ?? signal}) before it was ready:\n${output}`));
    });
  }).catch(async (error: unknown) => {
    await stop();
    throw error;
  });

  return { url, dataDir, output: () => output, stop };
}
