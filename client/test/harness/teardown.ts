// Clean-up that must run even when a test run is interrupted or crashes.
const hooks = new Set<() => void>();
let installed = false;

function runAll(): void {
  for (const hook of [...hooks]) {
    try {
      hook();
    } catch {
      // Keep tearing down the rest.
    }
  }
  hooks.clear();
}

/** Registers a synchronous clean-up for process exit and SIGINT/SIGTERM; returns its remover. */
export function onExit(hook: () => void): () => void {
  if (!installed) {
    installed = true;
    process.once('exit', runAll);
    for (const signal of ['SIGINT', 'SIGTERM'] as const) {
      process.once(signal, () => {
        runAll();
        process.exit(130);
      });
    }
  }
  hooks.add(hook);
  return () => hooks.delete(hook);
}
