// The project's overview: one card per area with its headline figure; a card opens its tab.
import type { TextKey } from '../core/i18n/ko';
import { useT } from '../core/i18n/i18n';
import './projectTabs.css';
import type { ProjectSummary } from '../core/projects/projectSummary';

export interface OverviewCard<Tab extends string> {
  title: TextKey;
  value: string;
  hint: TextKey;
  tab: Tab;
}

/** Values longer than this use the smaller type so the card keeps its size. */
const LONG_VALUE = 6;

/**
 * The cards of the areas that exist. Each new area (issues, RFIs, meeting tasks, daily logs,
 * meetings, reports) adds its card here, with the count it reads.
 */
function cardsOf(project: ProjectSummary): OverviewCard<'sheets' | 'members'>[] {
  return [
    { title: 'dashboard.overview.sheets', value: String(project.sheetCount), hint: 'dashboard.overview.sheetsHint', tab: 'sheets' },
    {
      title: 'dashboard.overview.members',
      value: String(project.members.filter((m) => m.status === 'active').length),
      hint: 'dashboard.overview.membersHint',
      tab: 'members',
    },
  ];
}

export function OverviewTab({ project, onOpenTab }: { project: ProjectSummary; onOpenTab(tab: 'sheets' | 'members'): void }) {
  const t = useT();
  return (
    <div role="tabpanel" className="vd-overview">
      <p className="vd-muted">{t('dashboard.overview.intro')}</p>
      <ul className="vd-overview-grid">
        {cardsOf(project).map((card) => (
          <li key={card.title}>
            <button type="button" className="vd-overview-card" onClick={() => onOpenTab(card.tab)}>
              <span className="vd-muted">{t(card.title)}</span>
              <strong className={card.value.length > LONG_VALUE ? 'vd-overview-value vd-overview-value-long' : 'vd-overview-value'}>{card.value}</strong>
              <span className="vd-muted">{t(card.hint)}</span>
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
