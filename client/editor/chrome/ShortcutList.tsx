// "단축키": the editor's keys in three groups (Korean labels whatever the interface language).

const GROUPS: readonly { title: string; rows: readonly [string, string][] }[] = [
  {
    title: '도구',
    rows: [
      ['V', '선택'],
      ['H', '이동/손'],
      ['C', '축척 설정'],
      ['A', '면적 측정'],
      ['L', '길이 측정'],
      ['R', '사각형 마크업'],
      ['T', '텍스트 마크업'],
      ['Q', '말풍선'],
      ['D', '구름형'],
      ['W', '화살표'],
      ['E', '형광펜'],
      ['O', '타원'],
      ['P', '폴리라인'],
      ['S', '심볼 배치'],
      ['M', '자재 핀'],
      ['K', 'AI 면적 측정'],
      ['1–9', '최근 도구'],
    ],
  },
  {
    title: '편집',
    rows: [
      ['Del / ⌫', '삭제'],
      ['⌘Z', '실행 취소'],
      ['⌘⇧Z', '다시 실행'],
      ['⌘A', '전체 선택'],
      ['⌘S', '저장'],
      [']', '맨 앞으로'],
      ['[', '맨 뒤로'],
      ['Esc', '취소 / 선택 해제'],
    ],
  },
  {
    title: '보기',
    rows: [
      ['⌘ =', '확대'],
      ['⌘ -', '축소'],
      ['⌘ 0', '화면 맞춤'],
    ],
  },
];

export function ShortcutList({ onClose }: { onClose(): void }) {
  return (
    <aside className="vd-shortcuts" aria-label="단축키">
      <header>
        <h3>단축키</h3>
        <button type="button" className="vd-icon" aria-label="닫기" onClick={onClose}>
          ×
        </button>
      </header>
      {GROUPS.map((group) => (
        <section key={group.title}>
          <h4>{group.title}</h4>
          <dl>
            {group.rows.map(([key, label]) => (
              <div key={key}>
                <dt>
                  <kbd>{key}</kbd>
                </dt>
                <dd>{label}</dd>
              </div>
            ))}
          </dl>
        </section>
      ))}
    </aside>
  );
}
