// The signed-in user's projects: the sample list in demo mode, the backend's otherwise.
import { useCallback, useEffect, useState } from 'react';
import { backend } from '../backend/backendClient';
import { diagnostics } from '../diagnostics/diagnostics';
import { translate } from '../i18n/i18n';
import { demoProjects } from '../projects/demoProjects';
import { loadProjects } from '../projects/loadProjects';
import type { ProjectSummary } from '../projects/projectSummary';
import type { ShellUser } from '../prefs/shellPrefs';

export interface ProjectsState {
  projects: ProjectSummary[] | null;
  error: string | null;
  reload(): void;
  clearError(): void;
}

export function useProjects(user: ShellUser | null, backendConfigured: boolean): ProjectsState {
  const [projects, setProjects] = useState<ProjectSummary[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const userId = user?.id ?? null;

  useEffect(() => {
    if (!userId) {
      setProjects(null);
      return;
    }
    if (!backendConfigured) {
      setProjects(demoProjects());
      return;
    }
    const client = backend();
    if (!client) return;
    let wanted = true;
    const fallback = translate('ko', 'shell.projectsLoadFailed');
    loadProjects(client, userId, fallback).then(
      (list) => {
        if (wanted) setProjects(list);
      },
      (failure: unknown) => {
        if (!wanted) return;
        const message = failure instanceof Error && failure.message ? failure.message : fallback;
        diagnostics().warn('projects', '프로젝트 목록 로드 실패', { error: message });
        setError(message);
        setProjects((current) => current ?? []);
      },
    );
    return () => {
      wanted = false;
    };
  }, [userId, backendConfigured, attempt]);

  const reload = useCallback(() => {
    setError(null);
    setAttempt((a) => a + 1);
  }, []);
  const clearError = useCallback(() => setError(null), []);
  return { projects, error, reload, clearError };
}
