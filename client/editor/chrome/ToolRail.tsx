// The tool rail on the left edge: the registered tools by section (navigating, measuring, marking
// up), a separator between sections; the symbol stamp opens the KS symbol list to arm one. Below
// them, the switches of the editor's floating panels (tool chest, layers).
import type { LucideIcon } from 'lucide-react';
import { Fragment, useState } from 'react';
import type { ToolEntry, ToolName } from '../tools/toolRegistry';
import { KS_SYMBOLS, SYMBOL_CATEGORIES, type KsSymbol } from '../tools/symbols';
import { useT } from '../../core/i18n/i18n';

interface Props {
  tools: readonly ToolEntry[];
  active: ToolName;
  onChoose(name: ToolName): void;
  onSymbol(symbol: KsSymbol): void;
  panels?: readonly PanelToggle[];
}

export interface PanelToggle {
  id: string;
  label: string;
  icon: LucideIcon;
  open: boolean;
  onToggle(): void;
}

export function ToolRail({ tools, active, onChoose, onSymbol, panels = [] }: Props) {
  const t = useT();
  const [picking, setPicking] = useState(false);
  return (
    <nav className="vd-rail" aria-label={t('editor.toolRail')}>
      {tools.map((tool, index) => (
        <Fragment key={tool.name}>
          <button
            type="button"
            className="vd-rail-button"
            title={tool.key ? `${t(tool.label)} (${tool.key})` : t(tool.label)}
            aria-label={t(tool.label)}
            aria-pressed={active === tool.name}
            data-tool={tool.name}
            onClick={() => {
              if (tool.name === 'symbol-stamp') setPicking((open) => !open);
              else setPicking(false);
              onChoose(tool.name);
            }}
          >
            <tool.icon size={20} strokeWidth={1.75} aria-hidden="true" />
          </button>
          {index + 1 < tools.length && tools[index + 1]!.section !== tool.section && <div className="vd-rail-sep" role="separator" />}
        </Fragment>
      ))}
      {panels.length > 0 && <div className="vd-rail-sep" role="separator" />}
      {panels.map((panel) => (
        <button
          key={panel.id}
          type="button"
          className="vd-rail-button"
          title={panel.label}
          aria-label={panel.label}
          aria-pressed={panel.open}
          data-panel={panel.id}
          onClick={panel.onToggle}
        >
          <panel.icon size={20} strokeWidth={1.75} aria-hidden="true" />
        </button>
      ))}
      {picking && (
        <div className="vd-symbol-picker" role="menu" aria-label={t('editor.symbols')}>
          {SYMBOL_CATEGORIES.map((category) => (
            <div key={category.id}>
              <h4>{t(category.label)}</h4>
              {KS_SYMBOLS.filter((s) => s.category === category.id).map((symbol) => (
                <button
                  key={symbol.id}
                  type="button"
                  role="menuitem"
                  title={`${symbol.name} · ${symbol.widthMm}×${symbol.heightMm}mm · ${symbol.reference}`}
                  onClick={() => {
                    setPicking(false);
                    onSymbol(symbol);
                  }}
                >
                  {symbol.name}
                </button>
              ))}
            </div>
          ))}
        </div>
      )}
    </nav>
  );
}
