// Korean texts of pinned sheets, offline editing and the version gate.
export const offlineTexts = {
  'offline.noFile': '이 도면은 오프라인 저장 경로가 없습니다',
  'offline.pin': '오프라인 저장',
  'offline.unpin': '오프라인 저장 해제',
  'offline.pinOnlineOnly': '온라인일 때 오프라인 저장 가능',
  'offline.badge': '오프라인',
  'offline.badgeHint': '오프라인 사용 가능',
  'offline.pinFailed': '저장 실패',
  'offline.unpinDirty': '이 도면에 아직 동기화되지 않은 오프라인 편집이 있습니다. 오프라인 저장을 해제하면 편집이 사라집니다. 계속할까요?',
  'offline.notPinned': '오프라인 저장(핀)되지 않은 도면입니다. 온라인일 때 도면 카드의 핀으로 저장하세요.',
  'offline.readOnly': '오프라인 · 읽기 전용',
  'offline.keptOtherAccount': '다른 계정으로 작성된 오프라인 편집이 있어 로컬에 보관했습니다.',
  'offline.keptForRetry': '도면 {n}건을 동기화하지 못해 로컬에 보관했습니다 — 다시 시도합니다.',
  'offline.conflictsKept': '충돌 {n}건: 다른 사람이 먼저 바꾼 마크업입니다. 양쪽 버전을 이 기기에 보관했습니다.',
  'offline.savedOnDevice': '이 기기에 저장됨',
  'gate.blocked': '업데이트가 필요합니다 — 동기화가 일시 중지되었습니다. 도면 열람·마킹은 계속 사용할 수 있습니다.',
};
