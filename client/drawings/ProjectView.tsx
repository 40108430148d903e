// A project's page: tabs, with the sheet list first.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useSheetCountFeed } from '../collab/useSheetCountFeed';
import { useT } from '../core/i18n/i18n';
import { can } from '../core/projects/capabilities';
import { setsOfSheets, type ProjectSummary } from '../core/projects/projectSummary';
import { SheetList } from './list/SheetList';
import { OverviewTab } from './OverviewTab';
import { SettingsTab } from './SettingsTab';
import { SheetEditor } from './SheetEditor';
import type { SheetRecord } from './sheetRecord';
import { listCurrentSheets } from './sheetService';
import { MembersTab } from '../members/MembersTab';
import { ChatView } from '../chat/ChatView';
import { UploadDialog } from './UploadDialog';
import { useUploadRun } from './useUploadRun';
import { ProjectAnnotations } from '../sync/ProjectAnnotations';
import { IssuesTab } from '../workflows/IssuesTab';
import { RfisTab } from '../workflows/RfisTab';
import {
  ClipboardCheck,
  FileQuestion,
  FileStack,
  LayoutDashboard,
  MessageSquareText,
  MessagesSquare,
  Settings,
  Upload,
  Users,
  X,
  type LucideIcon,
} from 'lucide-react';
import { Button } from '../core/ui/Button';
import { IconButton } from '../core/ui/IconButton';
import { Tabs } from '../core/ui/Tabs';
import './drawings.css';

type Tab = 'overview' | 'sheets' | 'annotations' | 'issues' | 'rfis' | 'chat' | 'members' | 'settings';
const TABS: readonly Tab[] = ['overview', 'sheets', 'annotations', 'issues', 'rfis', 'chat', 'members', 'settings'];
const TAB_ICONS: Record<Tab, LucideIcon> = {
  overview: LayoutDashboard,
  sheets: FileStack,
  annotations: MessageSquareText,
  issues: ClipboardCheck,
  rfis: FileQuestion,
  chat: MessagesSquare,
  members: Users,
  settings: Settings,
};

export interface ProjectViewProps {
  client: SupabaseClient;
  project: ProjectSummary;
  userId: string;
  onBack(): void;
  onChanged(): void;
  /** A sheet to open as soon as the list is read (a sheet link, an accepted invitation). */
  queuedSheetId?: string | null;
  onQueuedSheetTaken?(): void;
  /** The sheet the shell's address names as open; null closes the editor (Back from a sheet). */
  openSheetId?: string | null;
  /** Tells the shell which sheet is open (null: none), so that the address follows. */
  onSheetOpened?(sheetId: string | null): void;
}

export function ProjectView(props: ProjectViewProps) {
  const { client, project, userId, onBack, onChanged, queuedSheetId, onQueuedSheetTaken, openSheetId = null, onSheetOpened } = props;
  const t = useT();
  const [tab, setTab] = useState<Tab>('sheets');
  const [sheets, setSheets] = useState<SheetRecord[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [uploading, setUploading] = useState(false);
  const [opened, setOpened] = useState<{ sheet: SheetRecord; focusMarkupId: string | null } | null>(null);
  const open = opened?.sheet ?? null;
  const sheetOpened = useRef(onSheetOpened);
  sheetOpened.current = onSheetOpened;
  const setOpen = useCallback((sheet: SheetRecord | null, focusMarkupId: string | null = null) => {
    setOpened(sheet ? { sheet, focusMarkupId } : null);
    sheetOpened.current?.(sheet?.id ?? null);
  }, []);
  const mayUpload = can(project.myRole, 'uploadSheets');

  const reload = useCallback(() => {
    setAttempt((a) => a + 1);
    onChanged();
  }, [onChanged]);
  const upload = useUploadRun(client, reload);
  useSheetCountFeed(client, project.id, (id, markups) =>
    setSheets((list) => list && list.map((s) => (s.id === id && s.markups !== markups ? { ...s, markups } : s))),
  );

  useEffect(() => {
    let wanted = true;
    setLoadError(null);
    listCurrentSheets(client, project.id).then(
      (list) => wanted && setSheets(list),
      (failure: Error) => wanted && setLoadError(failure.message),
    );
    return () => {
      wanted = false;
    };
  }, [client, project.id, attempt]);

  useEffect(() => {
    if (!queuedSheetId || !sheets) return;
    const queued = sheets.find((s) => s.id === queuedSheetId);
    if (queued?.opensEditor) setOpen(queued);
    onQueuedSheetTaken?.();
  }, [queuedSheetId, sheets, onQueuedSheetTaken, setOpen]);

  // The list is read again on the way back: the editor may have changed the sheet (its scale).
  const close = useCallback(() => {
    setOpened(null);
    setAttempt((a) => a + 1);
  }, []);
  // Back (or any move of the address) away from the open sheet closes it.
  const openId = open?.id ?? null;
  const followsAddress = onSheetOpened !== undefined;
  useEffect(() => {
    if (followsAddress && openId && openSheetId !== openId && !queuedSheetId) close();
  }, [followsAddress, openId, openSheetId, queuedSheetId, close]);

  if (opened) {
    return (
      <SheetEditor
        key={opened.sheet.id}
        client={client}
        sheet={opened.sheet}
        focusMarkupId={opened.focusMarkupId}
        userId={userId}
        role={project.myRole}
        members={project.members}
        onMembersChanged={onChanged}
        onClose={() => {
          close();
          sheetOpened.current?.(null);
        }}
      />
    );
  }

  return (
    <section className="vd-project">
      <Button variant="link" onClick={onBack}>
        {t('project.back')}
      </Button>
      <h1>{project.name}</h1>
      <Tabs<Tab>
        label={project.name}
        value={tab}
        onChange={setTab}
        items={TABS.map((name) => ({ value: name, label: t(`projectTab.${name}`), icon: TAB_ICONS[name] }))}
      >
        {tab === 'members' && (
          <MembersTab client={client} projectId={project.id} projectRole={project.myRole} userId={userId} onChanged={onChanged} onLeft={onBack} />
        )}
        {tab === 'overview' && <OverviewTab project={project} onOpenTab={setTab} />}
        {tab === 'settings' && (
          <SettingsTab
            client={client}
            project={project}
            onSaved={onChanged}
            onDeleted={() => {
              onChanged();
              onBack();
            }}
          />
        )}
        {tab === 'chat' && (
          <ChatView
            client={client}
            projectId={project.id}
            userId={userId}
            role={project.myRole}
            members={project.members}
            onOpenLocation={(ref) => setOpen(sheets?.find((s) => s.id === ref.sheet_id) ?? null)}
          />
        )}
        {tab === 'annotations' && (
          <ProjectAnnotations
            client={client}
            projectId={project.id}
            userId={userId}
            sheets={sheets ?? []}
            members={project.members}
            onOpenSheet={(id, annId) => setOpen(sheets?.find((s) => s.id === id) ?? null, annId)}
          />
        )}
        {tab === 'issues' && <IssuesTab client={client} projectId={project.id} role={project.myRole} members={project.members} userId={userId} />}
        {tab === 'rfis' && (
          <RfisTab
            client={client}
            projectId={project.id}
            role={project.myRole}
            userId={userId}
            members={project.members}
            sheets={(sheets ?? []).map((s) => ({ id: s.id, code: s.code, name: s.name }))}
            onOpenSheet={(id) => setOpen(sheets?.find((s) => s.id === id) ?? null)}
            onOpenIssue={() => setTab('issues')}
          />
        )}
        {tab === 'sheets' && (
          <div className="vd-sheets-tab">
            {mayUpload && (
              <div className="vd-sheets-actions">
                <Button variant="primary" icon={Upload} disabled={upload.status !== null} onClick={() => setUploading(true)}>
                  {t('sheets.upload')}
                </Button>
              </div>
            )}
            {upload.status && (
              <div className="vd-upload-strip" role="status">
                <span>{upload.status.text}</span>
                <progress max={100} value={upload.status.percent} />
              </div>
            )}
            {upload.error && (
              <div className="vd-upload-error" role="alert">
                {upload.error}
                <button
                  type="button"
                  onClick={() => {
                    upload.clearError();
                    reload();
                  }}
                >
                  {t('sheets.retry')}
                </button>
                <IconButton icon={X} label={t('uploads.dismiss')} onClick={upload.clearError} />
              </div>
            )}
            {sheets === null && !loadError && <p className="vd-muted">{t('sheets.loading')}</p>}
            {loadError && <p role="alert">{loadError}</p>}
            <SheetList
              client={client}
              projectId={project.id}
              role={project.myRole}
              userId={userId}
              sheets={sheets}
              onOpen={(sheet) => setOpen(sheet)}
              onReload={reload}
            />
          </div>
        )}
      </Tabs>
      {uploading && (
        <UploadDialog
          client={client}
          projectId={project.id}
          sets={setsOfSheets(sheets ?? [])}
          existingKeys={new Set((sheets ?? []).flatMap((s) => (s.sheetNo ? [s.sheetNo] : [])))}
          onClose={() => setUploading(false)}
          onStart={(request) => {
            setUploading(false);
            void upload.run(request);
          }}
        />
      )}
    </section>
  );
}
