// The inspection items of an open sheet as the editor sees them: their pins on the canvas, the
// punch-list panel (opened from its button) and the placement of a new item by a click on the sheet.
import type { SupabaseClient } from '@supabase/supabase-js';
import { ClipboardCheck } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useT } from '../core/i18n/i18n';
import type { MemberSummary, Role } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import type { SheetPinsLink } from '../editor/canvas/sheetPinsLink';
import type { CanvasPin } from '../editor/kernels/canvasPins';
import type { IssueRow } from './issueModel';
import { ISSUE_PIN_COLOURS, issuePins, pinText, type SheetScope } from './issuePins';
import { listIssues, listStamps } from './issueService';
import { NewIssueDialog } from './NewIssueDialog';
import { PunchListPanel, type PanelScope } from './PunchListPanel';

export interface IssuePinsOptions {
  client: SupabaseClient;
  projectId: string;
  sheetId: string;
  /** Every version id of the open sheet's chain. */
  chainIds: readonly string[];
  /** The open sheet's number, shown for its items. */
  sheetLabel: string;
  role: Role;
  userId: string;
  members: readonly MemberSummary[];
  /** An item to select (and show) once the items are read. */
  focusIssueId?: string | null;
}

export function useIssuePins(options: IssuePinsOptions): SheetPinsLink {
  const { client, projectId, sheetId, chainIds, sheetLabel, role, userId, members, focusIssueId = null } = options;
  const t = useT();
  const [issues, setIssues] = useState<IssueRow[] | null>(null);
  const [stampCodes, setStampCodes] = useState<ReadonlyMap<string, string>>(new Map());
  const [loadError, setLoadError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [open, setOpen] = useState(focusIssueId !== null);
  const [scope, setScope] = useState<PanelScope>('sheet');
  const [selected, setSelected] = useState<string | null>(focusIssueId);
  const [placing, setPlacing] = useState<{ pageIndex: number; x: number; y: number } | null>(null);
  const reload = useCallback(() => setAttempt((a) => a + 1), []);
  const chainKey = chainIds.join(',');
  const sheetScope: SheetScope = useMemo(() => ({ sheetId, chainIds: new Set(chainKey ? chainKey.split(',') : []) }), [sheetId, chainKey]);

  useEffect(() => {
    let wanted = true;
    listIssues(client, projectId).then(
      (rows) => {
        if (!wanted) return;
        setIssues(rows);
        setLoadError(null);
      },
      (failure: Error) => wanted && setLoadError(failure.message || t('issues.loadFailed')),
    );
    listStamps(client, projectId).then(
      (rows) => wanted && setStampCodes(new Map(rows.map((row) => [row.id, row.code]))),
      () => undefined,
    );
    return () => {
      wanted = false;
    };
  }, [client, projectId, attempt, t]);

  const pins: readonly CanvasPin[] = useMemo(
    () =>
      issuePins(issues ?? [], sheetScope, stampCodes).map((pin) => ({
        id: pin.id,
        pageIndex: pin.pageIndex,
        x: pin.x,
        y: pin.y,
        colour: ISSUE_PIN_COLOURS[pin.status],
        text: pinText(pin),
      })),
    [issues, sheetScope, stampCodes],
  );

  return useMemo(
    () => ({
      pins,
      onPinClick: (id: string) => {
        setOpen(true);
        setSelected(id);
      },
      layer: (view) => (
        <>
          {open ? (
            <PunchListPanel
              client={client}
              view={view}
              role={role}
              userId={userId}
              members={members}
              issues={issues}
              loadError={loadError}
              sheetScope={sheetScope}
              sheetLabel={sheetLabel}
              scope={scope}
              onScope={setScope}
              selected={selected}
              onSelect={setSelected}
              onAddPin={() =>
                view.pick(
                  view.picking
                    ? null
                    : (at) => {
                        setPlacing(at);
                      },
                )
              }
              onChanged={reload}
              onClose={() => {
                view.pick(null);
                setOpen(false);
              }}
            />
          ) : (
            <Button className="vd-punch-open" icon={ClipboardCheck} onClick={() => setOpen(true)}>
              {t('issues.panel.toggle')}
              {issues ? ` ${pins.length}` : ''}
            </Button>
          )}
          {placing && (
            <NewIssueDialog
              client={client}
              sheetId={sheetId}
              at={placing}
              members={members}
              onClose={() => setPlacing(null)}
              onCreated={() => {
                setPlacing(null);
                setSelected(null);
                reload();
              }}
            />
          )}
        </>
      ),
    }),
    [pins, open, client, role, userId, members, issues, loadError, sheetScope, sheetLabel, scope, selected, placing, sheetId, reload, t],
  );
}
