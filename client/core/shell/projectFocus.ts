// A record inside a project that the shell asks the project view to show (a notification's target).
export interface ProjectFocus {
  kind: 'channel' | 'issue' | 'rfi' | 'submittal';
  id: string;
}
