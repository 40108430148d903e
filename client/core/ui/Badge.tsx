// A short status or role label on a tinted background.
import type { ReactNode } from 'react';

export type BadgeTone = 'neutral' | 'accent' | 'success' | 'warning' | 'danger';

export function Badge({ tone = 'neutral', children, title }: { tone?: BadgeTone; children: ReactNode; title?: string }) {
  return (
    <span className={`vd-badge vd-badge-${tone}`} title={title}>
      {children}
    </span>
  );
}
