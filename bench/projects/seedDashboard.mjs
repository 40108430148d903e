// A veridraft-server on a throw-away data folder, and the dashboard seed the project benchmarks share:
// one owner with 200 projects and 5,000 current sheets, a colleague in every project and one pending
// invitation per project.
import { startServer } from '../common/server.mjs';

export const PROJECTS = 200;
export const SHEETS = 5000;
const PASSWORD = 'correct horse 1';

/** Starts the server (on PostgreSQL when `postgres` is a URL; serving the built client when asked). */
export async function startBenchServer({ postgres, client = false } = {}) {
  const { url, key, stop } = await startServer({ database: postgres, client });

  async function call(method, path, body, token) {
    const response = await fetch(url + path, {
      method,
      headers: { apikey: key, 'Content-Type': 'application/json', Prefer: 'return=representation',
        ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
    return response.json();
  }

  async function signUp(name) {
    const email = `${name}-${Date.now()}@example.com`;
    // With the sign-up consents, so a browser session goes straight to the dashboard.
    const data = { name, agreed_terms: true, agreed_privacy: true, agreed_marketing: false, consent_at: new Date().toISOString(), policy_version: '2026-06-08' };
    const session = await call('POST', '/auth/v1/signup', { email, password: PASSWORD, data });
    return { token: session.access_token, id: session.user.id, email, password: PASSWORD };
  }

  return { url, key, call, signUp, stop };
}

/** Seeds the dashboard of one owner; returns the owner and the project ids. */
export async function seedDashboard({ call, signUp }) {
  const [owner, colleague] = [await signUp('owner'), await signUp('colleague')];
  const projects = await call('POST', '/rest/v1/projects',
    Array.from({ length: PROJECTS }, (_, i) => ({ name: `현장 ${i}`, site: '서울', code: `P-${i}` })), owner.token);
  const ids = projects.map((project) => project.id);
  await call('POST', '/rest/v1/project_members', ids.map((id) => ({ project_id: id, user_id: colleague.id, role: 'editor' })), owner.token);
  await call('POST', '/rest/v1/invitations', ids.map((id, i) => ({ project_id: id, email: `guest${i}@example.com`, role: 'viewer' })), owner.token);
  for (let start = 0; start < SHEETS; start += 1000) {
    await call('POST', '/rest/v1/sheets', Array.from({ length: 1000 }, (_, i) => {
      const n = start + i;
      return { project_id: ids[n % PROJECTS], name: `도면 ${n}`, sheet_no: `A-${n}`, version_no: 1, is_current: true,
        storage_path: `${ids[n % PROJECTS]}/s${n}__v1.pdf`, thumbnail_path: `${ids[n % PROJECTS]}/thumb_s${n}.jpg` };
    }), owner.token);
  }
  return { owner, ids };
}
