// The carry-forward preview line of the upload dialog (update mode, first chosen file).
import type { SupabaseClient } from '@supabase/supabase-js';
import { useEffect, useState } from 'react';
import { diagnostics } from '../core/diagnostics/diagnostics';
import { useT } from '../core/i18n/i18n';
import type { CarryPlan } from './carryInputs';
import { carryForwardPreview } from './carryForwardPreview';

export type PreviewState = { kind: 'checking' } | { kind: 'ready'; plan: CarryPlan } | { kind: 'failed' };

/** Runs the preview for `file`; null while there is nothing to preview. */
export function useCarryForwardPreview(client: SupabaseClient | null, projectId: string, file: File | null): PreviewState | null {
  const [state, setState] = useState<PreviewState | null>(null);
  useEffect(() => {
    if (!client || !file) return setState(null);
    let live = true;
    setState({ kind: 'checking' });
    carryForwardPreview(client, projectId, file).then(
      (plan) => live && setState({ kind: 'ready', plan }),
      (error: unknown) => {
        diagnostics().warn('upload', '[carryForwardPreview] 이전 버전을 읽지 못했습니다', { error: String(error) });
        if (live) setState({ kind: 'failed' });
      },
    );
    return () => {
      live = false;
    };
  }, [client, projectId, file]);
  return state;
}

export function CarryForwardNote({ state }: { state: PreviewState }) {
  const t = useT();
  if (state.kind === 'checking') return <p className="vd-muted">{t('uploads.previewChecking')}</p>;
  if (state.kind === 'failed') return <p role="alert">{t('uploads.previewFailed')}</p>;
  const { count, flag } = state.plan;
  const parts = [t(count === 1 ? 'uploads.previewCountOne' : 'uploads.previewCount', { n: count })];
  if (flag === 'scale-adjusted') parts.push(t('uploads.previewScaleAdjusted'));
  if (flag === 'rotation-mismatch') parts.push(t('uploads.previewRotation'));
  return <p className="vd-upload-preview">{parts.join(' · ')}</p>;
}
