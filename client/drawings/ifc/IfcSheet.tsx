// A project sheet holding an IFC model: binds the viewer to the sheet's stored file, its markup
// rows and, when the sheet is writable, the markup persistence (server diff inside the flush lock).
import type { SupabaseClient } from '@supabase/supabase-js';
import { useCallback, useMemo, useRef } from 'react';
import { uiText } from '../../core/i18n/i18n';
import type { Role } from '../../core/projects/projectSummary';
import type { EditorPersistence } from '../../sync/editorPersistence';
import { offlineMarkupSource } from '../../sync/offline/offlineSheet';
import { sheetMarkupSource } from '../../sync/sheetMarkupSource';
import { sheetPersistence } from '../../sync/sheetPersistence';
import { openSheetFile } from '../openSheetFile';
import { editorFileName, type SheetRecord } from '../sheetRecord';
import { IfcViewer } from './IfcViewer';
import { modelIdOf } from './pin3d';

export interface IfcSheetProps {
  client: SupabaseClient;
  sheet: SheetRecord;
  userId: string;
  role: Role;
  onClose(): void;
}

/**
 * Persistence that fails when the server kept fewer rows than were sent (access rules drop rows
 * silently), so that a pin the server refused never counts as saved.
 */
function acceptedOnly(persistence: EditorPersistence): EditorPersistence {
  return {
    onPersistMarkups: async (records, known) => {
      const result = await persistence.onPersistMarkups(records, known);
      if (result.upserted < records.length) throw new Error(uiText('ifc.pinNotAccepted'));
      return result;
    },
  };
}

export function IfcSheet({ client, sheet, userId, role, onClose }: IfcSheetProps) {
  // Past versions and viewers only look; the viewer adds offline and a missing file itself.
  const readOnly = !sheet.isCurrent || role === 'viewer';
  const binding = useMemo(() => ({ sheetId: sheet.id, projectId: sheet.projectId, userId }), [sheet.id, sheet.projectId, userId]);
  // A fresh record of the same sheet (its markup count changes after every pin) must not reopen the
  // model: it opens again only when the sheet or its stored file changes.
  const current = useRef(sheet);
  current.current = sheet;
  const { id, storagePath } = sheet;
  const fetchModel = useCallback(async () => (await openSheetFile(client, current.current)).file?.data ?? null, [client, id, storagePath]);
  const loadAnnotations = useMemo(() => {
    const source = offlineMarkupSource(client, binding, sheetMarkupSource(client, binding.sheetId, false));
    return () => source({ fileName: editorFileName(current.current), originalBuffer: new Uint8Array(0) });
  }, [client, binding]);
  const persistence = useMemo(() => (readOnly ? null : acceptedOnly(sheetPersistence(client, binding))), [client, binding, readOnly]);
  return (
    <IfcViewer
      sheetName={sheet.name}
      modelId={modelIdOf(sheet.id)}
      userId={userId}
      fetchModel={fetchModel}
      loadAnnotations={loadAnnotations}
      persistence={persistence}
      onBack={onClose}
    />
  );
}
