// What the canvas region shows while nothing is ready: loading, an error, or the empty start.

export function LoadingState() {
  return (
    <div className="vd-overlay" role="status">
      PDF 로딩 중...
    </div>
  );
}

export function ErrorState({ message }: { message: string }) {
  return (
    <div className="vd-overlay vd-error" role="alert">
      <strong>오류</strong>
      <p data-testid="editor-error-message">{message}</p>
    </div>
  );
}

export function EmptyState({ onOpen }: { onOpen: (() => void) | null }) {
  return (
    <div className="vd-overlay vd-empty">
      <div className="vd-logo" aria-hidden>
        V
      </div>
      <h1>베리드래프트</h1>
      <p>한국 AEC 현장을 위한 AI 협업 PDF 마크업</p>
      {onOpen && (
        <button type="button" className="vd-button vd-primary" onClick={onOpen}>
          PDF 열기
        </button>
      )}
    </div>
  );
}
