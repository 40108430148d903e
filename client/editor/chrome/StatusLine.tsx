// The status line under the editor: the latest status text, scale, markup count and platform.

interface Props {
  status: string;
  /** The current page's scale text; none before a drawing is shown. */
  scale: { text: string | null; calibrated: boolean };
  markupCount: number;
  platformLabel: string;
}

export function StatusLine({ status, scale, markupCount, platformLabel }: Props) {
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
      <span>마크업 {markupCount}개</span>
      <span className="vd-platform">{platformLabel}</span>
    </footer>
  );
}
