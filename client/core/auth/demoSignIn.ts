// Local sign-in of demo mode: any e-mail and password succeed after a short pause.
import { displayNameFor } from '../backend/authUser';
import { DEMO_USER_ID } from '../projects/demoProjects';
import type { ShellUser } from '../prefs/shellPrefs';

export const DEMO_SIGN_IN_DELAY_MS = 650;
export const DEMO_USER_NAME = '데모 사용자';

export function demoUser(mode: 'login' | 'signup', email: string, name: string): ShellUser {
  if (mode === 'signup') return { id: 'u_new', name: displayNameFor(name, email), email };
  return { id: DEMO_USER_ID, name: DEMO_USER_NAME, email };
}

export function demoSignIn(mode: 'login' | 'signup', email: string, name: string): Promise<ShellUser> {
  return new Promise((resolve) => setTimeout(() => resolve(demoUser(mode, email, name)), DEMO_SIGN_IN_DELAY_MS));
}
