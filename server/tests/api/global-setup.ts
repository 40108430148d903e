// Starts one throw-away PostgreSQL cluster for the run when the suite runs on PostgreSQL; the
// servers of all test files share its database (their rows never overlap).
import type { TestProject } from 'vitest/node';
import { startPostgres } from '../../../client/test/harness/postgres';

declare module 'vitest' {
  export interface ProvidedContext {
    postgresUrl: string;
  }
}

export default async function setup(project: TestProject): Promise<() => void> {
  if (process.env.VERIDRAFT_TEST_DATABASE !== 'postgres') {
    project.provide('postgresUrl', '');
    return () => {};
  }
  const postgres = await startPostgres('veridraft_api');
  project.provide('postgresUrl', postgres.url);
  return () => postgres.stop();
}
