// An empty list that says what to do next: an icon, a title, a line of help and the next actions.
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

export function EmptyState({ icon: Icon, title, hint, children }: { icon: LucideIcon; title: string; hint: string; children?: ReactNode }) {
  return (
    <div className="vd-empty-state">
      <Icon className="vd-empty-state-icon" size={40} strokeWidth={1.5} aria-hidden="true" />
      <p className="vd-empty-state-title">{title}</p>
      <p className="vd-empty-state-hint">{hint}</p>
      {children && <div className="vd-empty-state-actions">{children}</div>}
    </div>
  );
}
