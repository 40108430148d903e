// The live session of the sheet open in the editor, as React state, and its link into the editor.
import type { SupabaseClient } from '@supabase/supabase-js';
import { createElement, useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { toShellUser } from '../core/backend/authUser';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { Annotation } from '../editor/annotations/annotation';
import { isOwn, permissionFor, type CollabPermission } from '../core/projects/capabilities';
import type { Role } from '../core/projects/projectSummary';
import type { LiveEditorLink } from '../editor/live/liveLink';
import type { CollabContext, CollabMember } from './collabContext';
import { CollaborationSession, type CollabState } from './collaborationSession';
import { DeltaBroadcaster } from './deltaBroadcaster';
import { LiveLayer } from './LiveLayer';
import { mergeForDisplay } from './overlayMerge';
import { avatarColor } from '../core/projects/memberIdentity';
import { onMarkupsChanged, setLiveSession } from '../sync/markupEvents';
import { uiText } from '../core/i18n/i18n';

/** The own name in the roster until (or unless) the account's name is known. */
export const selfNameFallback = () => uiText('collab.me');

export interface SheetCollaborationInput {
  client: SupabaseClient | null;
  projectId: string;
  sheetId: string;
  userId: string;
  role: Role;
  members: readonly { userId: string; name: string; role: Role; color?: string | null }[];
  /** Editable sheet, online: the session runs. */
  enabled: boolean;
  online: boolean;
  loadMarkups?: () => Promise<readonly Annotation[]>;
  countMarkups?: () => Promise<number | null>;
  /** Opens the invite dialog from the "공유" button beside the participants pile. */
  onShare?: () => void;
}

export interface SheetCollaboration {
  available: boolean;
  state: CollabState;
  myRole: Role;
  permission: CollabPermission;
  localUserId: string;
  link: LiveEditorLink | null;
  notifyLocalMarkupsChanged(): void;
  dropFromOverlay(ids: readonly string[]): void;
  /** Wraps the editor's loader so that the own markups it returns seed the broadcast snapshot. */
  seeding<A extends unknown[]>(load: (...args: A) => Promise<readonly Annotation[]>): (...args: A) => Promise<readonly Annotation[]>;
}

const IDLE_STATE: CollabState = { active: false, overlayReady: false, participants: [], auditLog: [], overlay: [] };
const noSubscription = () => () => {};

export function useSheetCollaboration(input: SheetCollaborationInput): SheetCollaboration {
  const { client, projectId, sheetId, userId, role, enabled, online } = input;
  const [selfName, setSelfName] = useState<string | null>(null);
  const memberSelf = input.members.find((m) => m.userId === userId);

  useEffect(() => {
    if (memberSelf?.name) return setSelfName(memberSelf.name);
    let wanted = true;
    if (!client) return setSelfName(selfNameFallback());
    client.auth.getUser().then(
      ({ data }) => wanted && setSelfName(data.user ? toShellUser(data.user).name : selfNameFallback()),
      () => wanted && setSelfName(selfNameFallback()),
    );
    return () => {
      wanted = false;
    };
  }, [client, memberSelf?.name]);

  // The latest loaders without restarting the session when their identity changes.
  const loaders = useRef({ load: input.loadMarkups, count: input.countMarkups, members: input.members });
  loaders.current = { load: input.loadMarkups, count: input.countMarkups, members: input.members };
  const share = useRef(input.onShare);
  share.current = input.onShare;
  const sharing = input.onShare !== undefined;

  const [session, setSession] = useState<CollaborationSession | null>(null);
  const running = enabled && online && selfName !== null;
  useEffect(() => {
    if (!running || selfName === null) return;
    const members: CollabMember[] = loaders.current.members.map((m) => ({
      userId: m.userId,
      name: m.name,
      role: m.role,
      color: m.color || avatarColor(m.userId),
    }));
    const context: CollabContext = {
      projectId,
      sheetId,
      currentUserId: userId,
      name: selfName,
      role,
      color: memberSelf?.color || avatarColor(userId),
      members,
      ...(loaders.current.load ? { loadMarkups: () => loaders.current.load!() } : {}),
      ...(loaders.current.count ? { countMarkups: () => loaders.current.count!() } : {}),
    };
    const started = new CollaborationSession(context, client);
    setSession(started);
    started.start().catch((error: unknown) => diagnostics().warn('collab', '세션 참여 실패', { error: String(error) }));
    return () => {
      started.stop();
      setSession(null);
    };
    // A new session per sheet, user and online state (and once the own name is known).
  }, [running, client, projectId, sheetId, userId, role, selfName, memberSelf?.color]);

  const state = useSyncExternalStore(session ? (listener) => session.subscribe(listener) : noSubscription, () => session?.state() ?? IDLE_STATE);

  const latest = useRef({ session, state });
  latest.current = { session, state };
  const broadcaster = useMemo(
    () =>
      new DeltaBroadcaster(
        (upserts, deletes) => latest.current.session?.broadcastMarkupDelta(upserts, deletes),
        () => latest.current.state.active,
      ),
    [],
  );
  useEffect(() => () => broadcaster.dispose(), [broadcaster]);

  const seeding = useCallback(
    <A extends unknown[]>(load: (...args: A) => Promise<readonly Annotation[]>) =>
      async (...args: A) => {
        const records = await load(...args);
        broadcaster.seed(records.filter((a) => isOwn(a, { userId, role })));
        return records;
      },
    [broadcaster, userId, role],
  );

  // Autosave shares what it saves while the session runs, and each save signals the peers.
  const active = state.active;
  useEffect(() => {
    if (!active) return;
    setLiveSession(sheetId, true);
    const stopListening = onMarkupsChanged(sheetId, () => latest.current.session?.notifyLocalMarkupsChanged());
    return () => {
      stopListening();
      setLiveSession(sheetId, false);
    };
  }, [active, sheetId]);

  const available = enabled;
  const link = useMemo<LiveEditorLink | null>(() => {
    if (!available) return null;
    return {
      merge: (records, fileId, ownerEdited) =>
        state.active ? mergeForDisplay(records, state.overlay, { overlayReady: state.overlayReady, currentUserId: userId, ownerEdited, fileId }) : records,
      onPointer: (x, y, pageIndex) => latest.current.session?.broadcastCursor(x, y, pageIndex),
      onOwnMarkups: (records) => broadcaster.changed(records),
      onDeleted: (ids) => {
        const inOverlay = new Set(state.overlay.map((a) => a.id));
        latest.current.session?.dropFromOverlay(ids.filter((id) => inOverlay.has(id)));
      },
      layer: (view) => createElement(LiveLayer, { view, state, localUserId: userId, role, ...(sharing ? { onShare: () => share.current?.() } : {}) }),
    };
  }, [available, state, userId, role, broadcaster, sharing]);

  return {
    available,
    state,
    myRole: role ?? 'viewer',
    permission: permissionFor(role),
    localUserId: userId,
    link,
    notifyLocalMarkupsChanged: () => latest.current.session?.notifyLocalMarkupsChanged(),
    dropFromOverlay: (ids) => latest.current.session?.dropFromOverlay(ids),
    seeding,
  };
}

export type { CollabMember };
