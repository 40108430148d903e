// The tool rail on the left edge: select and pan, then the markup tools; the symbol stamp opens
// the KS symbol list to arm one.
import { Fragment, useState } from 'react';
import { RAIL_TOOLS, type ToolName } from '../tools/toolCatalog';
import { KS_SYMBOLS, SYMBOL_CATEGORIES, type KsSymbol } from '../tools/symbols';
import { useT } from '../../core/i18n/i18n';

interface Props {
  active: ToolName;
  onChoose(name: ToolName): void;
  onSymbol(symbol: KsSymbol): void;
}

export function ToolRail({ active, onChoose, onSymbol }: Props) {
  const t = useT();
  const [picking, setPicking] = useState(false);
  return (
    <nav className="vd-rail" aria-label={t('editor.toolRail')}>
      {RAIL_TOOLS.map((tool) => (
        <Fragment key={tool.name}>
          <button
            type="button"
            className="vd-rail-button"
            title={tool.key ? `${tool.label} (${tool.key})` : tool.label}
            aria-label={tool.label}
            aria-pressed={active === tool.name}
            data-tool={tool.name}
            onClick={() => {
              if (tool.name === 'symbol-stamp') setPicking((open) => !open);
              else setPicking(false);
              onChoose(tool.name);
            }}
          >
            {tool.icon}
          </button>
          {(tool.name === 'pan' || tool.name === 'dynamic-fill') && <div className="vd-rail-sep" role="separator" />}
        </Fragment>
      ))}
      {picking && (
        <div className="vd-symbol-picker" role="menu" aria-label={t('editor.symbols')}>
          {SYMBOL_CATEGORIES.map((category) => (
            <div key={category.id}>
              <h4>{category.label}</h4>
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
