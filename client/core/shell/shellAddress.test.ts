import { describe, expect, it } from 'vitest';
import { parsePath, pathFor } from '../routes/routeCodec';
import { addressRecord, afterHistoryMove, type AddressState } from './shellAddress';

const P = '0b6f2a9e-1c3d-4e5f-8a9b-0c1d2e3f4a5b';
const S = '1c7f3b0a-2d4e-4f60-9a0b-1c2d3e4f5a6b';
const T = '2d8a4c1b-3e5f-4a71-8b1c-2d3e4f5a6b7c';
const state = (over: Partial<AddressState> = {}): AddressState => ({ route: 'project', curId: P, openSheetId: null, queuedSheetId: null, ...over });

describe('the shell’s address', () => {
  it.each<[string, AddressState, string]>([
    ['a project', state(), `/projects/${P}`],
    ['a project with its sheet open', state({ openSheetId: S }), `/projects/${P}/sheets/${S}`],
    ['a sheet waiting to open keeps its address', state({ queuedSheetId: S }), `/projects/${P}/sheets/${S}`],
    ['another route drops the sheet', state({ route: 'dashboard', openSheetId: S }), '/'],
  ])('%s', (_case, given, path) => expect(pathFor(addressRecord(given))).toBe(path));

  it.each<[string, AddressState, string, Partial<AddressState>]>([
    ['Back from a sheet to its project closes it', state({ openSheetId: S }), `/projects/${P}`, { route: 'project', openSheetId: null, queuedSheetId: null }],
    ['Forward to another sheet queues it', state({ openSheetId: S }), `/projects/${P}/sheets/${T}`, { openSheetId: null, queuedSheetId: T }],
    ['the sheet shown already stays open', state({ openSheetId: S }), `/projects/${P}/sheets/${S}`, { openSheetId: S, queuedSheetId: null }],
    ['an address naming nothing goes to the dashboard', state({ openSheetId: S }), '/nowhere', { route: 'dashboard', openSheetId: null }],
  ])('%s', (_case, given, path, expected) => {
    expect(afterHistoryMove(given, parsePath(path), true)).toMatchObject(expected);
  });
});
