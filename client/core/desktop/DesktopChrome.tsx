// The desktop chrome beside the app shell: the update badge while downloading and the restart button
// once an update is ready. Mounted once at start-up on the desktop platform, inside the shell's
// language.
import { useEffect, type CSSProperties } from 'react';
import { useT } from '../i18n/i18n';
import { desktopUpdateFlow, useUpdateState } from './desktopUpdates';
import { downloadBadgeText, restartButtonText } from './updateState';
import type { UpdateFlow } from './updateFlow';

// Bottom left, beside the diagnostics launcher and above the editor's status line: the right corner
// belongs to the help button, the status box and the sheet editor's bar.
const cornerStyle: CSSProperties = {
  position: 'fixed',
  left: 56,
  bottom: 32,
  zIndex: 650,
  font: '13px/1.4 system-ui, sans-serif',
};

const badgeStyle: CSSProperties = {
  ...cornerStyle,
  padding: '4px 10px',
  borderRadius: 999,
  background: 'var(--success-soft)',
  color: 'var(--success-text)',
  border: '1px solid var(--success)',
};

const buttonStyle: CSSProperties = {
  padding: '6px 12px',
  borderRadius: 6,
  border: 'none',
  background: 'var(--a-500)',
  color: 'var(--on-accent)',
  cursor: 'pointer',
};

/** "재시작하여 업데이트 · v<version>" with the release notes as tooltip; nothing until ready. The
 * version-gate banner shows the same button. */
export function RestartToUpdateButton({ flow = desktopUpdateFlow(), style }: { flow?: UpdateFlow | null; style?: CSSProperties }) {
  const state = useUpdateState(flow);
  const t = useT();
  if (state.status !== 'ready' || !flow) return null;
  return (
    <button type="button" style={style ?? buttonStyle} title={state.notes} onClick={() => void flow.restartToUpdate()}>
      {restartButtonText(t, state.version)}
    </button>
  );
}

export function DesktopChrome({ flow = desktopUpdateFlow() }: { flow?: UpdateFlow | null }) {
  const state = useUpdateState(flow);
  const t = useT();
  useEffect(() => {
    flow?.start();
    return () => flow?.stop();
  }, [flow]);

  if (state.status === 'downloading') {
    return (
      <div role="status" style={badgeStyle}>
        {downloadBadgeText(t, state.percent)}
      </div>
    );
  }
  if (state.status === 'ready') {
    return (
      <div style={cornerStyle}>
        <RestartToUpdateButton flow={flow} />
      </div>
    );
  }
  return null;
}
