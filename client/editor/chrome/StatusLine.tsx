// The status line under the editor: the latest status text, scale, markup count and platform.
import { useT } from '../../core/i18n/i18n';

interface Props {
  status: string;
  /** The current page's scale text; none before a drawing is shown. */
  scale: { text: string | null; calibrated: boolean };
  markupCount: number;
  platformLabel: string;
}

export function StatusLine({ status, scale, markupCount, platformLabel }: Props) {
  const t = useT();
  return (
    <footer className="vd-status" role="status">
      <span className="vd-status-text" data-testid="status-text">
        {status}
      </span>
      {scale.text && (
        <span className={scale.calibrated ? 'vd-scale' : 'vd-scale vd-warn'} data-testid="status-scale">
          {scale.text}
        </span>
      )}
      <span>{t(markupCount === 1 ? 'editor.markupCountOne' : 'editor.markupCount', { n: markupCount })}</span>
      <span className="vd-platform">{platformLabel}</span>
    </footer>
  );
}
