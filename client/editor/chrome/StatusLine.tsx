// The status line under the editor: the latest status text, scale, markup count and platform.

interface Props {
  status: string;
  markupCount: number;
  platformLabel: string;
}

export function StatusLine({ status, markupCount, platformLabel }: Props) {
  return (
    <footer className="vd-status" role="status">
      <span className="vd-status-text" data-testid="status-text">
        {status}
      </span>
      <span>⚠ 축척 미설정</span>
      <span>마크업 {markupCount}개</span>
      <span className="vd-platform">{platformLabel}</span>
    </footer>
  );
}
