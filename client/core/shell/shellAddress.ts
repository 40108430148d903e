// The address the shell shows for its state, and the state a back/forward move leads to. An open
// sheet (or one waiting to open) is part of the address, so that Back leaves it and a reload opens
// it again.
import type { RouteName, RouteRecord } from '../routes/routeCodec';

export interface AddressState {
  route: RouteName;
  curId: string | null;
  /** The sheet open in the project's editor. */
  openSheetId: string | null;
  /** A sheet waiting for the project's list before it opens. */
  queuedSheetId: string | null;
}

export function addressRecord(state: AddressState): RouteRecord {
  const sheetId = state.route === 'project' ? (state.openSheetId ?? state.queuedSheetId) : null;
  if (state.curId && sheetId) return { route: 'editor', curId: state.curId, sheetId };
  const record: RouteRecord = { route: state.route };
  if (state.curId) record.curId = state.curId;
  return record;
}

/** The shell's state after the user went back or forward to `parsed` (null: an address naming nothing). */
export function afterHistoryMove<S extends AddressState>(state: S, parsed: RouteRecord | null, signedIn: boolean): S {
  if (!parsed) return { ...state, route: signedIn ? 'dashboard' : 'auth', openSheetId: null, queuedSheetId: null };
  if (parsed.sheetId) {
    const curId = parsed.curId ?? state.curId;
    // The sheet shown already stays open; another one opens once the project's list is read.
    if (state.openSheetId === parsed.sheetId && state.curId === curId) return { ...state, route: 'project' };
    return { ...state, route: 'project', curId, openSheetId: null, queuedSheetId: parsed.sheetId };
  }
  return { ...state, route: parsed.route, curId: parsed.curId ?? state.curId, openSheetId: null, queuedSheetId: null };
}
