// The upload dialog's preview of what "carry forward" would bring into the first chosen file.
import type { SupabaseClient } from '@supabase/supabase-js';
import { PDFDocument } from 'pdf-lib';
import { deserialize, deserializeStrict } from '../export/pdfSerializer';
import { planCarryForward, presentIds, type CarryPlan, type PageFrame } from './carryForwardPlan';
import { updateChainKeyOf } from './sheetRecord';
import { DRAWINGS_BUCKET, listChainVersions } from './sheetService';
import { uiText } from '../core/i18n/i18n';

async function firstPage(bytes: Uint8Array): Promise<PageFrame> {
  const page = (await PDFDocument.load(bytes, { ignoreEncryption: true, updateMetadata: false })).getPage(0);
  const { width, height } = page.getSize();
  return { width, height, rotation: page.getRotation().angle };
}

const NOTHING: CarryPlan = { annotations: [], count: 0, flag: null };

/** Rejects when either file cannot be read; the dialog then blocks carrying forward. */
export async function carryForwardPreview(client: SupabaseClient, projectId: string, file: File): Promise<CarryPlan> {
  const versions = await listChainVersions(client, projectId, updateChainKeyOf(file.name));
  const head = versions.find((v) => v.isCurrent) ?? versions[0];
  if (!head?.storagePath) return NOTHING;
  const { data, error } = await client.storage.from(DRAWINGS_BUCKET).download(head.storagePath);
  if (error || !data) throw new Error(error?.message ?? uiText('uploads.previousDownloadFailed'));
  const oldBytes = new Uint8Array(await data.arrayBuffer());
  const newBytes = new Uint8Array(await file.arrayBuffer());
  const present = presentIds((await deserialize(newBytes)).annotations);
  const previous = await deserializeStrict(oldBytes);
  if (!previous.hadData || previous.annotations.length === 0) return NOTHING;
  return planCarryForward(previous.annotations, present, await firstPage(oldBytes), await firstPage(newBytes));
}
