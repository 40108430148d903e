// "단축키": the editor's keys in three groups (Korean labels whatever the interface language).
import { koreanText as k } from '../../core/i18n/i18n';
import type { TextKey } from '../../core/i18n/ko';

const GROUPS: readonly { title: TextKey; rows: readonly [string, TextKey][] }[] = [
  {
    title: 'shortcuts.tools',
    rows: [
      ['V', 'tool.select'],
      ['H', 'tool.pan'],
      ['C', 'tool.calibrate'],
      ['A', 'tool.area'],
      ['L', 'tool.length'],
      ['R', 'tool.rect'],
      ['T', 'tool.text'],
      ['Q', 'tool.callout'],
      ['D', 'tool.cloud'],
      ['W', 'tool.arrow'],
      ['E', 'tool.highlight'],
      ['O', 'tool.oval'],
      ['P', 'tool.polyline'],
      ['S', 'tool.symbol'],
      ['M', 'shortcuts.materialPin'],
      ['K', 'shortcuts.aiArea'],
      ['1–9', 'shortcuts.recentTools'],
    ],
  },
  {
    title: 'shortcuts.edit',
    rows: [
      ['Del / ⌫', 'shortcuts.delete'],
      ['⌘Z', 'shortcuts.undo'],
      ['⌘⇧Z', 'shortcuts.redo'],
      ['⌘A', 'shortcuts.selectAll'],
      ['⌘S', 'shortcuts.save'],
      [']', 'shortcuts.front'],
      ['[', 'shortcuts.back'],
      ['Esc', 'shortcuts.escape'],
    ],
  },
  {
    title: 'shortcuts.view',
    rows: [
      ['⌘ =', 'shortcuts.zoomIn'],
      ['⌘ -', 'shortcuts.zoomOut'],
      ['⌘ 0', 'shortcuts.fit'],
    ],
  },
];

export function ShortcutList({ onClose }: { onClose(): void }) {
  return (
    <aside className="vd-shortcuts" aria-label={k('shortcuts.title')}>
      <header>
        <h3>{k('shortcuts.title')}</h3>
        <button type="button" className="vd-icon" aria-label={k('shortcuts.close')} onClick={onClose}>
          ×
        </button>
      </header>
      {GROUPS.map((group) => (
        <section key={group.title}>
          <h4>{k(group.title)}</h4>
          <dl>
            {group.rows.map(([key, label]) => (
              <div key={key}>
                <dt>
                  <kbd>{key}</kbd>
                </dt>
                <dd>{k(label)}</dd>
              </div>
            ))}
          </dl>
        </section>
      ))}
    </aside>
  );
}
