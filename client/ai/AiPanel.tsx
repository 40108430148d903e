// The AI panel: a floating panel (width 360) with the tabs 적산, 검토, 질문 and 계산; the review and
// question tabs show their counts when above 0.
import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import { koreanText, useT } from '../core/i18n/i18n';
import { IconButton } from '../core/ui/IconButton';
import { Tabs } from '../core/ui/Tabs';
import { useFloatingPanel } from '../editor/chrome/useFloatingPanel';
import '../editor/chrome/floatingPanels.css';
import './ai.css';

export type AiTab = 'estimate' | 'review' | 'qa' | 'calc';

export interface AiPanelProps {
  tab: AiTab;
  onTab(tab: AiTab): void;
  findingCount: number;
  answerCount: number;
  onClose(): void;
  children: ReactNode;
}

const START = { x: 72, y: 88 };

export function AiPanel({ tab, onTab, findingCount, answerCount, onClose, children }: AiPanelProps) {
  const t = useT();
  const { at, headerProps } = useFloatingPanel(START);
  const counted = (label: string, n: number) => (n > 0 ? `${label} ${n}` : label);
  return (
    <aside className="vd-float-panel vd-ai-panel" style={{ left: at.x, top: at.y }} aria-label={t('ai.panelTitle')} data-testid="ai-panel">
      <header {...headerProps}>
        <strong>{t('ai.panelTitle')}</strong>
        <IconButton icon={X} label={t('ai.close')} className="vd-float-close" onPointerDown={(e) => e.stopPropagation()} onClick={onClose} />
      </header>
      <Tabs
        label={t('ai.panelTitle')}
        value={tab}
        onChange={onTab}
        items={[
          { value: 'estimate', label: t('ai.tabEstimate') },
          { value: 'review', label: counted(t('ai.tabReview'), findingCount) },
          { value: 'qa', label: counted(t('ai.tabQa'), answerCount) },
          { value: 'calc', label: t('ai.tabCalc') },
        ]}
      >
        <div className="vd-ai-body" title={tab === 'calc' ? koreanText('calc.tooltip') : undefined}>
          {children}
        </div>
      </Tabs>
    </aside>
  );
}
