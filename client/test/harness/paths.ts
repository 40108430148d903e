// Where the build puts what tests run.
import { fileURLToPath } from 'node:url';

export const repoRoot = fileURLToPath(new URL('../../../', import.meta.url));
export const serverBinary = `${repoRoot}build/server/veridraft-server`;
export const cliBinary = `${repoRoot}build/server/veridraft-cli`;
export const clientDist = `${repoRoot}build/client`;
export const desktopProgram = `${repoRoot}build/host/veridraft`;
