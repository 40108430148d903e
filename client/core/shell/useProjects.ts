// The signed-in user's projects: the sample list in demo mode, the backend's otherwise, with the
// device's cached copy standing in when loading fails.
import { useCallback, useEffect, useState } from 'react';
import { backend } from '../backend/backendClient';
import { diagnostics } from '../diagnostics/diagnostics';
import { translate } from '../i18n/i18n';
import { demoProjects } from '../projects/demoProjects';
import { listProjects, signCovers } from '../projects/loadProjects';
import { cachedProjects, cacheProjects } from '../projects/projectCache';
import type { ProjectSummary } from '../projects/projectSummary';
import type { ShellUser } from '../prefs/shellPrefs';

export interface ProjectsState {
  projects: ProjectSummary[] | null;
  error: string | null;
  /** True while the list shown is the device's cached copy. */
  offline: boolean;
  reload(): void;
  clearError(): void;
  /** Local changes shown before (or instead of, in demo mode) the server's answer. */
  patch(projectId: string, change: Partial<ProjectSummary>): void;
  add(project: ProjectSummary): void;
  remove(projectId: string): void;
}

export function useProjects(user: ShellUser | null, backendConfigured: boolean): ProjectsState {
  const [projects, setProjects] = useState<ProjectSummary[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [offline, setOffline] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const userId = user?.id ?? null;

  useEffect(() => {
    if (!userId) {
      setProjects(null);
      return;
    }
    if (!backendConfigured) {
      setProjects((current) => current ?? demoProjects());
      return;
    }
    const client = backend();
    if (!client) return;
    let wanted = true;
    let answered = false;
    // The last list seen stands in while the backend answers (its retries can take seconds).
    cachedProjects(userId).then(
      (cached) => wanted && !answered && cached && setProjects((current) => current ?? cached),
      () => undefined,
    );
    const fallback = translate('ko', 'shell.projectsLoadFailed');
    listProjects(client, userId, fallback).then(
      async (list) => {
        answered = true;
        if (!wanted) return;
        // The cards paint first; their cover pictures follow in one signing round.
        setProjects(list);
        setOffline(false);
        const covered = await signCovers(client, list);
        if (!wanted) return;
        const coverOf = new Map(covered.map((p) => [p.id, p.coverUrl]));
        setProjects((current) => current?.map((p) => ({ ...p, coverUrl: coverOf.get(p.id) ?? p.coverUrl })) ?? current);
        cacheProjects(userId, covered).catch((failure: unknown) => diagnostics().warn('projects', '프로젝트 목록 캐시 저장 실패', { error: String(failure) }));
      },
      async (failure: unknown) => {
        answered = true;
        const message = failure instanceof Error && failure.message ? failure.message : fallback;
        diagnostics().warn('projects', '프로젝트 목록 로드 실패', { error: message });
        const cached = await cachedProjects(userId).catch(() => null);
        if (!wanted) return;
        if (cached) {
          setProjects(cached);
          setOffline(true);
          return;
        }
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
  const patch = useCallback((projectId: string, change: Partial<ProjectSummary>) => {
    setProjects((list) => list?.map((p) => (p.id === projectId ? { ...p, ...change } : p)) ?? list);
  }, []);
  const add = useCallback((project: ProjectSummary) => setProjects((list) => [project, ...(list ?? [])]), []);
  const remove = useCallback((projectId: string) => setProjects((list) => list?.filter((p) => p.id !== projectId) ?? list), []);
  return { projects, error, offline, reload, clearError, patch, add, remove };
}
