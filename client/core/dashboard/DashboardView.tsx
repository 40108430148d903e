// The dashboard: the user's projects newest change first, with folders, favourites and a new-project dialog.
import { FolderPlus } from 'lucide-react';
import { useState } from 'react';
import { backend } from '../backend/backendClient';
import { CreateProjectDialog } from './CreateProjectDialog';
import { FolderBar, type FolderFilter } from './FolderBar';
import { ProjectCard } from './ProjectCard';
import { useFolders } from './useFolders';
import './dashboard.css';
import { uiText, useT } from '../i18n/i18n';
import { relativeTime } from '../i18n/relativeTime';
import { can } from '../projects/capabilities';
import { avatarColor, initialOf } from '../projects/memberIdentity';
import { moveProjectToFolder } from '../projects/folderService';
import { createProject, updateProject, type NewProject } from '../projects/projectService';
import type { ProjectSummary } from '../projects/projectSummary';
import type { ShellUser } from '../prefs/shellPrefs';
import { EmptyState } from '../ui/EmptyState';
import { toast } from '../ui/toastService';
import type { ProjectsState } from '../shell/useProjects';

export interface DashboardViewProps {
  state: ProjectsState;
  user: ShellUser;
  demo: boolean;
  onOpen(projectId: string): void;
}

/** A project made in demo mode lives only in the in-memory list. */
function demoProject(fields: NewProject, user: ShellUser): ProjectSummary {
  const now = new Date().toISOString();
  return {
    id: `demo-${Date.now()}`,
    name: fields.name.trim(),
    site: fields.site.trim(),
    client: fields.client.trim(),
    code: fields.code.trim(),
    color: fields.color,
    myRole: 'owner',
    updated: relativeTime(now),
    updatedAt: now,
    favorite: false,
    folderId: null,
    orgId: null,
    lat: null,
    lng: null,
    sets: [],
    sheetCount: 0,
    coverPath: null,
    coverUrl: null,
    members: [
      {
        id: user.id,
        name: uiText('common.me'),
        email: user.email,
        role: 'owner',
        status: 'active',
        initial: initialOf(uiText('common.me')),
        color: avatarColor(user.id),
      },
    ],
  };
}

export function DashboardView({ state, user, demo, onOpen }: DashboardViewProps) {
  const t = useT();
  const client = backend();
  const folders = useFolders(client, user.id);
  const [filter, setFilter] = useState<FolderFilter>('all');
  const [creating, setCreating] = useState(false);
  const { projects } = state;
  const reportError = (message: string) => toast.error(message);

  const create = async (fields: NewProject) => {
    const made = client ? await createProject(client, user, fields) : demoProject(fields, user);
    state.add(made);
    setCreating(false);
    onOpen(made.id);
  };

  const setFavorite = (project: ProjectSummary, favorite: boolean) => {
    state.patch(project.id, { favorite });
    if (!client) return;
    updateProject(client, project.id, { favorite }, t('dashboard.saveFailed')).catch((failure: Error) => {
      reportError(failure.message);
      state.reload();
    });
  };

  const move = (project: ProjectSummary, folderId: string | null) => {
    state.patch(project.id, { folderId });
    if (!client) return;
    moveProjectToFolder(client, project.id, folderId).catch((failure: Error) => {
      reportError(failure.message || t('dashboard.folder.moveFailed'));
      state.reload();
    });
  };

  const known = new Set(folders.folders.map((f) => f.id));
  const shown = (projects ?? []).filter((p) => {
    if (filter === 'all') return true;
    // A folder that is gone (or someone else's) counts as no folder.
    if (filter === 'unfiled') return !p.folderId || !known.has(p.folderId);
    return p.folderId === filter;
  });

  return (
    <section className="vd-dashboard">
      <div className="vd-dashboard-head">
        <h1>{t('dashboard.title')}</h1>
        {state.offline && (
          <span className="vd-offline-mark" role="status">
            {t('shell.offlineCached')}
          </span>
        )}
        <button type="button" className="vd-primary" onClick={() => setCreating(true)} disabled={state.offline}>
          {t('dashboard.newProject')}
        </button>
      </div>
      {demo && <p className="vd-notice">{t('dashboard.demo')}</p>}
      <FolderBar
        folders={folders.folders}
        selected={filter}
        onSelect={setFilter}
        onCreate={folders.create}
        onRename={folders.rename}
        onDelete={folders.remove}
        onError={reportError}
      />
      {projects === null && <p className="vd-muted">{t('dashboard.loading')}</p>}
      {projects?.length === 0 && (
        <EmptyState icon={FolderPlus} title={t('dashboard.empty')} hint={t('dashboard.emptyHint')}>
          <button type="button" className="vd-primary" onClick={() => setCreating(true)} disabled={state.offline}>
            {t('dashboard.createFirst')}
          </button>
        </EmptyState>
      )}
      {projects && projects.length > 0 && shown.length === 0 && <p className="vd-muted">{t('dashboard.folder.empty')}</p>}
      <ul className="vd-project-grid" aria-label={t('dashboard.title')}>
        {shown.map((project) => (
          <ProjectCard
            key={project.id}
            project={project}
            folders={folders.folders}
            mayEdit={can(project.myRole, 'editSettings') && !state.offline}
            onOpen={() => onOpen(project.id)}
            onFavorite={(favorite) => setFavorite(project, favorite)}
            onMove={(folderId) => move(project, folderId)}
          />
        ))}
      </ul>
      {creating && <CreateProjectDialog onCreate={create} onClose={() => setCreating(false)} />}
    </section>
  );
}
