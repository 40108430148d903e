// One member's live session on one sheet: presence, cursors, the overlay of other members' markups
// (from live deltas, refetches and the reconcile poll) and the audit log. A plain service object;
// the view follows it through subscribe()/state().
import type { SupabaseClient } from '@supabase/supabase-js';
import { diagnostics } from '../core/diagnostics/diagnostics';
import type { Annotation } from '../editor/annotations/annotation';
import { asRole, can } from '../core/projects/capabilities';
import type { Role } from '../core/projects/projectSummary';
import { AUDIT_DETAIL, appendAudit, auditEntry, indexChanges, indexDiffers, type AuditEntry, type OverlayIndex } from './auditLog';
import type { CollabContext } from './collabContext';
import { CURSOR_REPAINT_MS, RECONCILE_POLL_MS, REFETCH_DEBOUNCE_MS } from './collabTimings';
import { CursorThrottle } from './cursorInterval';
import { readCursor, readMarkupOps, readMarkupsSignal } from './liveMessages';
import { applyDelta } from './overlayMerge';
import { NO_CHANNEL, joinSheetChannel, type PresenceEntry, type SheetChannel } from './sheetChannel';
import { watchSheetMarkups } from './sheetMarkupsFeed';

const TAG = 'collab';

export interface RemoteCursor {
  x: number;
  y: number;
  pageIndex: number;
}

export interface Participant {
  userId: string;
  name: string;
  color: string;
  role: Role;
  online: boolean;
  lastActiveAt: number;
  cursor?: RemoteCursor;
}

export interface CollabState {
  active: boolean;
  overlayReady: boolean;
  participants: readonly Participant[];
  auditLog: readonly AuditEntry[];
  overlay: readonly Annotation[];
}

const IDLE: CollabState = { active: false, overlayReady: false, participants: [], auditLog: [], overlay: [] };

const short = (id: string) => id.slice(0, 8);
const stampOf = (a: Annotation) => {
  const ms = Date.parse(a.updatedAt);
  return Number.isFinite(ms) ? ms : 0;
};

export class CollaborationSession {
  private current: CollabState = IDLE;
  private readonly listeners = new Set<() => void>();
  private joined = false;
  private stopped = false;
  private channel: SheetChannel = NO_CHANNEL;
  private stopFeed: () => void = () => {};
  private stopAuth: () => void = () => {};
  private refetchTimer: ReturnType<typeof setTimeout> | null = null;
  private repaintTimer: ReturnType<typeof setTimeout> | null = null;
  private pollTimer: ReturnType<typeof setInterval> | null = null;
  private lastRepaint = 0;
  private present = new Map<string, PresenceEntry>();
  private knownPresent = new Set<string>();
  private readonly people = new Map<string, { name: string; color: string; role: Role }>();
  private cursors = new Map<string, RemoteCursor>();
  private index: Map<string, { updatedAt: number; author: string }> = new Map();
  private lastLoadedCount: number | null = null;
  private lastPolledCount: number | null = null;
  private opsSeen = false;
  private readonly throttle = new CursorThrottle();

  constructor(
    private readonly context: CollabContext,
    private readonly client: SupabaseClient | null,
  ) {
    for (const m of context.members) this.people.set(m.userId, { name: m.name, color: m.color, role: m.role });
    this.people.set(context.currentUserId, { name: context.name, color: context.color, role: context.role });
  }

  state(): CollabState {
    return this.current;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  get myRole(): Role {
    return this.context.role ?? 'viewer';
  }

  async start(): Promise<void> {
    const { context } = this;
    this.joined = true;
    this.knownPresent = new Set([context.currentUserId]);
    this.update({
      active: true,
      auditLog: [auditEntry(context.currentUserId, context.name, 'session.join', AUDIT_DETAIL.join)],
    });
    diagnostics().info(TAG, '세션 자동참여(active=true)', {
      sheet: short(context.sheetId),
      role: context.role,
      members: context.members.length,
      me: short(context.currentUserId),
    });
    if (this.client) {
      const { data } = await this.client.auth.getSession();
      if (this.stopped) return;
      if (data.session) await this.client.realtime.setAuth(data.session.access_token);
      if (this.stopped) return;
      const { data: watch } = this.client.auth.onAuthStateChange((event, session) => {
        if ((event === 'TOKEN_REFRESHED' || event === 'SIGNED_IN') && session) void this.client?.realtime.setAuth(session.access_token);
      });
      this.stopAuth = () => watch.subscription.unsubscribe();
    }
    // The overlay counts as ready once a load succeeded (here or at a later refetch): an overlay
    // that never loaded must not hide the foreign markups the editor loaded with the sheet.
    await this.loadOverlay(true);
    if (this.stopped) return;
    this.channel = joinSheetChannel(
      this.client,
      context.sheetId,
      { userId: context.currentUserId, name: context.name, role: context.role, color: context.color },
      {
        onPresence: (entries) => this.onPresence(entries),
        onCursor: (payload) => this.onCursor(payload),
        onMarkupsDirty: (payload) => this.onMarkupsDirty(payload),
        onMarkupOps: (payload) => this.onMarkupOps(payload),
      },
    );
    this.stopFeed = watchSheetMarkups(this.client, context.sheetId, () => this.scheduleRefetch());
    this.pollTimer = setInterval(() => void this.reconcile(), RECONCILE_POLL_MS);
  }

  stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    if (this.joined) diagnostics().info(TAG, '세션 종료(teardown)');
    if (this.refetchTimer) clearTimeout(this.refetchTimer);
    if (this.repaintTimer) clearTimeout(this.repaintTimer);
    if (this.pollTimer) clearInterval(this.pollTimer);
    this.channel.leave();
    this.channel = NO_CHANNEL;
    this.stopAuth();
    this.stopFeed();
    this.cursors.clear();
    this.knownPresent.clear();
    this.index.clear();
    this.present.clear();
    this.joined = false;
    this.current = IDLE;
    this.emit();
  }

  broadcastCursor(x: number, y: number, pageIndex: number): void {
    if (!this.joined || this.stopped) return;
    const online = this.current.participants.filter((p) => p.online).length;
    if (!this.throttle.admit(performance.now(), online)) return;
    this.channel.sendCursor(x, y, pageIndex);
  }

  notifyLocalMarkupsChanged(): void {
    if (this.current.active) this.channel.sendMarkupsDirty();
  }

  broadcastMarkupDelta(upserts: readonly Annotation[], deletes: readonly string[]): void {
    if (this.current.active) this.channel.sendMarkupOps(upserts, deletes);
  }

  dropFromOverlay(ids: readonly string[]): void {
    if (ids.length === 0) return;
    for (const id of ids) this.index.delete(id);
    this.update({ overlay: applyDelta(this.current.overlay, [], ids) });
    this.broadcastMarkupDelta([], ids);
  }

  // ---- incoming ----

  private onPresence(entries: PresenceEntry[]): void {
    const self = this.context.currentUserId;
    const byUser = new Map<string, PresenceEntry>();
    for (const entry of entries) {
      byUser.set(entry.userId, entry);
      const known = this.people.get(entry.userId);
      // Roles come from the project's member list when known; a presence only claims one.
      const member = this.context.members.find((m) => m.userId === entry.userId);
      this.people.set(entry.userId, {
        name: entry.name || known?.name || short(entry.userId),
        color: entry.color || known?.color || '',
        role: member?.role ?? asRole(entry.role) ?? 'viewer',
      });
    }
    const presentIds = new Set([...byUser.keys(), self]);
    const added: AuditEntry[] = [];
    for (const id of presentIds) {
      if (id !== self && !this.knownPresent.has(id)) added.push(auditEntry(id, this.nameOf(id), 'session.join', AUDIT_DETAIL.join));
    }
    for (const id of this.knownPresent) {
      if (id !== self && !presentIds.has(id)) {
        added.push(auditEntry(id, this.nameOf(id), 'session.leave', AUDIT_DETAIL.leave));
        this.cursors.delete(id);
      }
    }
    this.knownPresent = presentIds;
    this.present = byUser;
    diagnostics().info(TAG, 'presence 동기화', { online: presentIds.size, roster: [...presentIds].map((id) => this.nameOf(id)) });
    this.update({ auditLog: appendAudit(this.current.auditLog, added) });
  }

  private onCursor(payload: unknown): void {
    const cursor = readCursor(payload);
    if (!cursor || cursor.userId === this.context.currentUserId) return;
    this.cursors.set(cursor.userId, { x: cursor.x, y: cursor.y, pageIndex: cursor.pageIndex });
    const now = performance.now();
    const wait = CURSOR_REPAINT_MS - (now - this.lastRepaint);
    if (wait <= 0) {
      this.repaintCursors();
    } else if (!this.repaintTimer) {
      this.repaintTimer = setTimeout(() => {
        this.repaintTimer = null;
        this.repaintCursors();
      }, wait);
    }
  }

  private repaintCursors(): void {
    if (this.stopped) return;
    this.lastRepaint = performance.now();
    this.update({});
  }

  private onMarkupsDirty(payload: unknown): void {
    const from = readMarkupsSignal(payload);
    if (!from || from === this.context.currentUserId) return;
    diagnostics().info(TAG, 'dirty 수신 — peer가 마크업 변경 broadcast', { from: short(from) });
    this.scheduleRefetch();
  }

  private onMarkupOps(payload: unknown): void {
    const ops = readMarkupOps(payload, new Date().toISOString());
    if (!ops || ops.userId === this.context.currentUserId) return;
    // What the server would not save from this member is not shown: the same capability table
    // decides (a role that may edit markups shares its own; one that may edit any may delete any).
    const role = this.people.get(ops.userId)?.role;
    if (role && !can(role, 'editMarkup')) return;
    this.opsSeen = true;
    const byOthers = new Set(this.current.overlay.filter((a) => a.author !== ops.userId).map((a) => a.id));
    const upserts = ops.upserts.filter((a) => !byOthers.has(a.id));
    const deletes = ops.deletes.filter((id) => !byOthers.has(id) || can(role, 'editAnyMarkup'));
    const name = this.nameOf(ops.userId);
    const added: AuditEntry[] = [];
    for (const a of upserts) {
      const known = this.index.has(a.id);
      added.push(auditEntry(ops.userId, name, known ? 'annotation.update' : 'annotation.add', known ? AUDIT_DETAIL.update : AUDIT_DETAIL.add, a.id));
      this.index.set(a.id, { updatedAt: stampOf(a), author: a.author ?? ops.userId });
    }
    for (const id of deletes) {
      if (this.index.delete(id)) added.push(auditEntry(ops.userId, name, 'annotation.delete', AUDIT_DETAIL.delete, id));
    }
    diagnostics().info(TAG, 'markup-ops 적용(overlay 증분)', { from: short(ops.userId), up: upserts.length, del: deletes.length });
    this.update({ overlay: applyDelta(this.current.overlay, upserts, deletes), auditLog: appendAudit(this.current.auditLog, added) });
  }

  // ---- overlay loading ----

  private scheduleRefetch(): void {
    if (this.stopped) return;
    if (this.refetchTimer) clearTimeout(this.refetchTimer);
    this.refetchTimer = setTimeout(() => {
      this.refetchTimer = null;
      void this.loadOverlay(false);
    }, REFETCH_DEBOUNCE_MS);
  }

  private async reconcile(): Promise<void> {
    if (this.stopped || !this.context.loadMarkups) return;
    const count = this.context.countMarkups ? await this.context.countMarkups() : null;
    if (this.stopped) return;
    // The count covers every row of the sheet (deleted and other members' private ones too), so it
    // is compared with the previous poll's count, not with the number of records loaded: those
    // differ for good after the first delete and would refetch on every poll.
    const unchanged = count !== null && count === (this.lastPolledCount ?? this.lastLoadedCount);
    this.lastPolledCount = count;
    if (unchanged && !this.opsSeen) return;
    this.opsSeen = false;
    await this.loadOverlay(false);
  }

  private async loadOverlay(seeding: boolean): Promise<void> {
    const load = this.context.loadMarkups;
    if (!load) return;
    let records: readonly Annotation[];
    try {
      records = await load();
    } catch (error) {
      diagnostics().warn(TAG, 'overlay 조회 실패 — 이전 오버레이 유지', { error: String(error) });
      return;
    }
    if (this.stopped) return;
    this.lastLoadedCount = records.length;
    const me = this.context.currentUserId;
    const foreign = records.filter((a) => a.author && a.author !== me);
    const next = new Map(foreign.map((a) => [a.id, { updatedAt: stampOf(a), author: a.author as string }]));
    const changed = indexDiffers(this.index, next);
    const added: AuditEntry[] = seeding
      ? []
      : indexChanges(this.index as OverlayIndex, next).map((c) => auditEntry(c.author, this.nameOf(c.author), c.action, detailOf(c.action), c.id));
    this.index = next;
    diagnostics().info(TAG, seeding ? 'overlay 시드' : 'overlay 재조회', {
      fetched: records.length,
      foreign: foreign.length,
      changed,
      foreignIds: foreign.map((a) => short(a.id)),
    });
    if (!this.current.overlayReady) diagnostics().info(TAG, 'overlay 준비됨(overlayReady=true)');
    this.update({
      overlayReady: true,
      auditLog: appendAudit(this.current.auditLog, added),
      ...(changed ? { overlay: foreign } : {}),
    });
  }

  // ---- derived state ----

  private nameOf(userId: string): string {
    return this.people.get(userId)?.name || short(userId);
  }

  private participants(): Participant[] {
    const self = this.context.currentUserId;
    const now = Date.now();
    const ids = new Set([self, ...this.context.members.map((m) => m.userId), ...this.present.keys()]);
    return [...ids].map((userId) => {
      const person = this.people.get(userId);
      const online = userId === self || this.present.has(userId);
      const cursor = this.cursors.get(userId);
      return {
        userId,
        name: person?.name || short(userId),
        color: person?.color || '',
        role: person?.role ?? 'viewer',
        online,
        lastActiveAt: now,
        ...(online && cursor ? { cursor } : {}),
      };
    });
  }

  private update(change: Partial<CollabState>): void {
    if (this.stopped) return;
    this.current = { ...this.current, ...change, participants: this.participants() };
    this.emit();
  }

  private emit(): void {
    for (const listener of this.listeners) listener();
  }
}

function detailOf(action: 'annotation.add' | 'annotation.update' | 'annotation.delete'): string {
  return action === 'annotation.add' ? AUDIT_DETAIL.add : action === 'annotation.update' ? AUDIT_DETAIL.update : AUDIT_DETAIL.delete;
}
