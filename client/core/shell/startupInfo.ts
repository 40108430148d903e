// What start-up found out, handed to the shell.
import type { LinkPage } from '../routes/linkPages';

export interface StartupInfo {
  backendConfigured: boolean;
  /** A link page replaces the whole shell. */
  linkPage: LinkPage | null;
  /** The address asked for the diagnostics drawer (diag=1). */
  diagOpen: boolean;
  /** The reduced mobile interface was chosen. */
  mobile: boolean;
  /** The address was a password-recovery link. */
  recoveryVisit: boolean;
  /** The error a social sign-in redirect came back with, shown on the sign-in view. */
  signInError: string | null;
}
