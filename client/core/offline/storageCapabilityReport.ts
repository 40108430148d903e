// The desktop capability report of storage: what the platform offers the offline store, timed step
// by step, and whether the previous run's values survived. Runs only when the desktop program's
// diagnostics setting asks for it, and is written through the host into the program's own data
// folder.
import { diagnostics } from '../diagnostics/diagnostics';
import { desktopBridge } from '../platform/desktopBridge';
import { uiText } from '../i18n/i18n';
import { createOfflineStore, type OfflineStore } from './offlineStore';

type Step = Record<string, unknown> & { ok: boolean; ms: number };

async function timed(run: () => Promise<Record<string, unknown>>): Promise<Step> {
  const started = performance.now();
  try {
    return { ok: true, ...(await run()), ms: Math.round(performance.now() - started) };
  } catch (error) {
    const e = error instanceof Error ? error : new Error(String(error));
    return { ok: false, ms: Math.round(performance.now() - started), error: `${e.name}: ${e.message}` };
  }
}

export async function storageCapabilityReport(appVersion: string, backendUrl: string, publishableKey: string): Promise<Record<string, unknown>> {
  const steps: Record<string, Step> = {};
  steps.env = await timed(async () => ({
    origin: location.origin,
    userAgent: navigator.userAgent,
    secureContext: isSecureContext,
    online: navigator.onLine,
    desktopBridge: desktopBridge() !== null,
    devicePixelRatio: devicePixelRatio,
  }));
  if (backendUrl) {
    steps.backendReachability = await timed(async () => {
      const probeUrl = `${backendUrl.replace(/\/+$/, '')}/auth/v1/health`;
      const response = await fetch(probeUrl, { headers: { apikey: publishableKey }, cache: 'no-store' });
      return { probeUrl, httpStatus: response.status, reachable: true };
    });
  }
  steps.storageManager = await timed(async () => {
    const storage = navigator.storage;
    const estimate = await storage?.estimate?.();
    return {
      hasEstimate: typeof storage?.estimate === 'function',
      hasPersist: typeof storage?.persist === 'function',
      hasGetDirectory: typeof storage?.getDirectory === 'function',
      usage: estimate?.usage ?? 0,
      quota: estimate?.quota ?? 0,
      quotaGiB: Math.round(((estimate?.quota ?? 0) / 2 ** 30) * 100) / 100,
      persisted: (await storage?.persisted?.()) ?? false,
    };
  });
  steps.opfsDetail = await timed(async () => {
    const stages: string[] = [];
    if (typeof navigator.storage?.getDirectory !== 'function') return { stages, failedAt: 'getDirectory-missing' };
    const root = await navigator.storage.getDirectory();
    stages.push('getDirectory');
    const dir = await root.getDirectoryHandle('veridraft-spike', { create: true });
    const file = await dir.getFileHandle('probe.bin', { create: true });
    stages.push('getFileHandle');
    const syncAccessHandle = typeof (file as { createSyncAccessHandle?: unknown }).createSyncAccessHandle === 'function';
    try {
      if (typeof file.createWritable !== 'function') return { stages, syncAccessHandle, failedAt: 'createWritable-missing' };
      const stream = await file.createWritable();
      await stream.write(Uint8Array.of(1, 2, 3, 4));
      await stream.close();
      stages.push('write');
      const back = new Uint8Array(await (await file.getFile()).arrayBuffer());
      stages.push('read');
      return { stages, syncAccessHandle, roundTrip: back.length === 4 && back[0] === 1 && back[3] === 4 };
    } finally {
      await root.removeEntry('veridraft-spike', { recursive: true }).catch(() => undefined);
    }
  });
  let store: OfflineStore | null = null;
  steps.createStorageAdapter = await timed(async () => {
    store = await createOfflineStore();
    return { blobBackend: store.blobBackend };
  });
  const opened = store as OfflineStore | null;
  steps.adapterRoundtrip = await timed(async () => {
    if (!opened) throw new Error(uiText('offline.reportNoStore'));
    // A Korean key and value (Hangul, escaped here): the round trip must keep both.
    const key = String.fromCharCode(0xd55c, 0xae00);
    const probe = String.fromCharCode(0xd655, 0xc778);
    const value = { at: Date.now(), [key]: probe };
    await opened.set('spike:kv', value);
    const blob = new Uint8Array(1 << 20);
    blob[0] = 7;
    blob[blob.length - 1] = 9;
    let t = performance.now();
    await opened.blobPut('spike:blob', blob);
    const blobPutMs1MiB = Math.round(performance.now() - t);
    t = performance.now();
    const back = await opened.blobGet('spike:blob');
    const blobGetMs1MiB = Math.round(performance.now() - t);
    const kvOk = (await opened.get<typeof value>('spike:kv'))?.[key] === probe;
    const blobOk = back?.length === blob.length && back[0] === 7 && back[back.length - 1] === 9;
    const requestPersistent = await opened.requestPersistent();
    const estimate = await opened.estimate();
    await opened.delete('spike:kv');
    await opened.blobDelete('spike:blob');
    return { kvOk, blobOk, blobPutMs1MiB, blobGetMs1MiB, requestPersistent, estimate };
  });
  steps.persistenceMarker = await timed(async () => {
    if (!opened) throw new Error(uiText('offline.reportNoStore'));
    const prior = await opened.get('spike:marker');
    const priorBlob = await opened.blobGet('spike:marker-blob');
    await opened.set('spike:marker', { at: new Date().toISOString(), origin: location.origin });
    await opened.blobPut('spike:marker-blob', Uint8Array.of(86, 68));
    return { prior: prior ?? null, kvSurvivedRestart: prior !== undefined, blobSurvivedRestart: priorBlob?.[0] === 86 };
  });
  return { kind: 'veridraft-m0-offline-spike', startedAtIso: new Date().toISOString(), appVersion, platform: 'desktop', steps };
}

/** Runs and writes the report when the desktop program's setting asks; otherwise does nothing. */
export async function writeCapabilityReportIfAsked(appVersion: string, backendUrl: string, publishableKey: string): Promise<void> {
  const bridge = desktopBridge();
  if (!bridge?.settings?.capabilityReport) return;
  const report = await storageCapabilityReport(appVersion, backendUrl, publishableKey);
  const json = JSON.stringify(report, null, 2);
  console.info('QV_SPIKE_RESULT', json);
  try {
    const path = await bridge.invoke('capability_report_write', { json });
    diagnostics().info('spike', `M0 오프라인 스파이크 리포트 기록 완료: ${path}`, report);
  } catch (error) {
    diagnostics().warn('spike', `M0 오프라인 스파이크 리포트 파일 기록 실패(capabilities 회귀 신호): ${String(error)}`, report);
  }
}
