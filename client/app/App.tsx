// The app shell: picks the view for the route, with the top bar, banners, status box and help menu.
import { lazy, Suspense, useSyncExternalStore, type ReactNode } from 'react';
import { ConsentGate } from '../core/auth/ConsentGate';
import { backend, backendSettingsInUse } from '../core/backend/backendClient';
import { SignInView } from '../core/auth/SignInView';
import { DiagnosticsDrawer } from '../core/diagnostics/DiagnosticsDrawer';
import { LangProvider, useT } from '../core/i18n/i18n';
import { useAccountSettingsSync } from '../core/prefs/useAccountSettingsSync';
import { ProfileView } from '../core/profile/ProfileView';
import { AgentsCard } from '../agents/AgentsCard';
import { OrgPanel } from '../orgs/OrgPanel';
import { PendingInvitesBanner } from '../notify/PendingInvitesBanner';
import { useLinkInvitation } from '../notify/useLinkInvitation';
import { NotificationBell, type OpenTarget } from '../notify/NotificationBell';
import { ConfirmDialog } from '../core/ui/ConfirmDialog';
import { ToastLayer } from '../core/ui/ToastLayer';
import { MyDraftsPanel } from '../forms/MyDraftsPanel';
import { DashboardView } from '../core/dashboard/DashboardView';
import { MyWorkPanel } from '../workflows/MyWorkPanel';
import { HelpMenu } from '../core/shell/HelpMenu';
import { LinkPagePlaceholder } from '../core/shell/LinkPagePlaceholder';
import { ProjectPlaceholder } from '../core/shell/ProjectPlaceholder';
import { shellStatus } from '../core/shell/shellStatus';
import { StatusBox } from '../core/shell/StatusBox';
import { TopBar } from '../core/shell/TopBar';
import type { StartupInfo } from '../core/shell/startupInfo';
import { useConsentCheck } from '../core/shell/useConsentCheck';
import { useOnline } from '../core/shell/useOnline';
import { useOfflineFlush } from '../sync/offline/flushRunner';
import { useProjects } from '../core/shell/useProjects';
import { useShellState, type ShellActions, type ShellState } from '../core/shell/useShellState';
import '../core/shell/shell.css';

// The drawing views carry the editor and its PDF machinery; loading them on demand keeps the
// dashboard's first paint short.
const ProjectView = lazy(() => import('../drawings/ProjectView').then((m) => ({ default: m.ProjectView })));
const DemoProjectView = lazy(() => import('../drawings/DemoProjectView').then((m) => ({ default: m.DemoProjectView })));
const EditorView = lazy(() => import('../views/EditorView').then((m) => ({ default: m.EditorView })));
const ExternalResponsePage = lazy(() => import('../workflows/ExternalResponsePage').then((m) => ({ default: m.ExternalResponsePage })));
const ShareViewer = lazy(() => import('../drawings/share/ShareViewer').then((m) => ({ default: m.ShareViewer })));

/** `chrome` is shown beside the shell in its language (the desktop program's update badge). */
export function App({ info, chrome = null }: { info: StartupInfo; chrome?: ReactNode }) {
  const [state, actions] = useShellState(info);
  // Stored layers and my tools follow the account to other machines.
  useAccountSettingsSync(state.user?.id ?? null);
  const editor = !info.linkPage && state.route === 'editor';
  return (
    <LangProvider lang={state.lang}>
      {/* The editor fills the window with its own chrome, outside the shell's styles. */}
      {editor && (
        <Suspense fallback={null}>
          <EditorView />
        </Suspense>
      )}
      {/* A share link opens the editor read-only, like the editor route, outside the shell's styles. */}
      {info.linkPage?.kind === 'share' && (
        <Suspense fallback={null}>
          <ShareViewer token={info.linkPage.token} />
        </Suspense>
      )}
      <div className={info.mobile ? 'vd-app vd-app-mobile' : 'vd-app'}>
        {info.linkPage ? (
          info.linkPage.kind === 'external' ? (
            <Suspense fallback={null}>
              <ExternalResponsePage
                client={backend()}
                token={info.linkPage.token}
                lang={state.lang}
                theme={state.theme}
                onLangChange={actions.setLang}
                onThemeChange={actions.setTheme}
              />
            </Suspense>
          ) : (
            info.linkPage.kind !== 'share' && <LinkPagePlaceholder page={info.linkPage} />
          )
        ) : (
          !editor && <ShellViews info={info} state={state} actions={actions} />
        )}
        <DiagnosticsDrawer initiallyOpen={info.diagOpen} />
        <ToastLayer />
        <ConfirmDialog />
      </div>
      {chrome}
    </LangProvider>
  );
}

function ShellViews({ info, state, actions }: { info: StartupInfo; state: ShellState; actions: ShellActions }) {
  const t = useT();
  const online = useOnline();
  const { backendConfigured } = info;
  const projects = useProjects(state.user, backendConfigured);
  const [consentMissing, consentGiven] = useConsentCheck(state.user?.id ?? null, backendConfigured);
  const user = state.user;
  useOfflineFlush(backendConfigured ? backend() : null, user?.id ?? null, online);
  const busy = useSyncExternalStore(shellStatus.subscribe, shellStatus.busy);
  const openAccepted = (projectId: string, sheetId: string | null = null) => {
    projects.reload();
    actions.navigate('project', projectId, sheetId);
  };
  // Sheets open in their project; other records open in their project's tab.
  const openTarget = (target: OpenTarget) => {
    if (target.kind === 'invitation' || !target.projectId) actions.navigate('dashboard');
    else if (target.kind === 'sheet') actions.navigate('project', target.projectId, target.entityId);
    else if (target.entityId) actions.showInProject(target.projectId, { kind: target.kind, id: target.entityId });
    else actions.navigate('project', target.projectId);
  };
  useLinkInvitation(backendConfigured ? (user?.id ?? null) : null, (accepted) => openAccepted(accepted.projectId, accepted.sheetId));

  const signIn = (
    <SignInView
      mode={state.authMode}
      backendConfigured={backendConfigured}
      initialError={info.signInError}
      lang={state.lang}
      theme={state.theme}
      onModeChange={actions.setAuthMode}
      onLangChange={actions.setLang}
      onThemeChange={actions.setTheme}
      onSignedIn={actions.signedIn}
      onFinishUpdate={() => {
        actions.setAuthMode('login');
        actions.navigate('dashboard');
      }}
    />
  );

  if (state.route === 'auth') return signIn;
  // Every other route needs an account.
  if (!user) return signIn;
  if (consentMissing) return <ConsentGate onDone={consentGiven} onSignOut={() => void actions.signOut()} />;

  let main;
  const dashboardClient = state.route === 'dashboard' ? backend() : null;
  switch (state.route) {
    case 'dashboard':
      main = (
        <>
          <PendingInvitesBanner client={backend()} email={user.email} onAccepted={openAccepted} />
          {dashboardClient && projects.projects && projects.projects.length > 0 && (
            <MyWorkPanel client={dashboardClient} userId={user.id} projects={projects.projects} onOpenProject={(id) => actions.navigate('project', id)} />
          )}
          {dashboardClient && projects.projects && (
            <MyDraftsPanel client={dashboardClient} projects={projects.projects} userId={user.id} onOpen={(id) => actions.navigate('project', id)} />
          )}
          <DashboardView state={projects} user={user} demo={!backendConfigured} onOpen={(id) => actions.navigate('project', id)} />
        </>
      );
      break;
    case 'project': {
      const client = backend();
      const project = projects.projects?.find((p) => p.id === state.curId);
      if (client && project) {
        main = (
          <Suspense fallback={<p className="vd-muted">{t('sheets.loading')}</p>}>
            <ProjectView
              key={project.id}
              client={client}
              project={project}
              userId={user.id}
              onBack={() => actions.navigate('dashboard')}
              onChanged={projects.reload}
              queuedSheetId={state.queuedSheetId}
              onQueuedSheetTaken={() => actions.navigate('project', project.id, null)}
              openSheetId={state.openSheetId}
              onSheetOpened={actions.sheetOpened}
              focus={state.projectFocus}
              onFocusTaken={actions.projectFocusTaken}
            />
          </Suspense>
        );
        break;
      }
      // Demo mode: the sample projects open their drawings on the bundled sample plan.
      if (!backendConfigured && project) {
        main = (
          <Suspense fallback={<p className="vd-muted">{t('sheets.loading')}</p>}>
            <DemoProjectView key={project.id} project={project} onBack={() => actions.navigate('dashboard')} />
          </Suspense>
        );
        break;
      }
      main = <ProjectPlaceholder project={project} onBack={() => actions.navigate('dashboard')} />;
      break;
    }
    case 'profile':
      main = (
        <ProfileView
          user={user}
          backendConfigured={backendConfigured}
          lang={state.lang}
          theme={state.theme}
          onLangChange={actions.setLang}
          onThemeChange={actions.setTheme}
          onUserChange={actions.updateUser}
        >
          <AgentsCard client={backend()} serverUrl={backendSettingsInUse()?.url ?? ''} />
          <OrgPanel client={backend()} userId={user.id} />
        </ProfileView>
      );
      break;
    default:
      main = <p className="vd-muted">{t('shell.comingSoon')}</p>;
  }

  return (
    <>
      <TopBar
        user={user}
        lang={state.lang}
        theme={state.theme}
        onNavigate={(route) => actions.navigate(route)}
        onLangChange={actions.setLang}
        onThemeChange={actions.setTheme}
        onSignOut={() => void actions.signOut()}
        help={backendConfigured && <HelpMenu projectId={state.route === 'project' ? state.curId : null} />}
        bell={backendConfigured && <NotificationBell client={backend()} onOpenTarget={openTarget} />}
      />
      {!online && (
        <div className="vd-offline-banner" role="status">
          {t('shell.offlinePinnedOnly')}
        </div>
      )}
      <main className="vd-main" data-route={state.route}>
        {main}
      </main>
      <StatusBox error={projects.error} busy={busy} onRetry={projects.reload} onDismiss={projects.clearError} />
    </>
  );
}
