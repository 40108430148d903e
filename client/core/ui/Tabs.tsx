// Tabs: arrow keys move between them, the chosen one shows its panel.
import * as RadixTabs from '@radix-ui/react-tabs';
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

export interface TabItem<Value extends string> {
  value: Value;
  label: string;
  icon?: LucideIcon;
}

export interface TabsProps<Value extends string> {
  label: string;
  value: Value;
  items: readonly TabItem<Value>[];
  onChange(value: Value): void;
  /** The chosen tab's panel. */
  children: ReactNode;
}

export function Tabs<Value extends string>({ label, value, items, onChange, children }: TabsProps<Value>) {
  return (
    <RadixTabs.Root className="vd-tabs-root" value={value} onValueChange={(next) => onChange(next as Value)}>
      <RadixTabs.List className="vd-tabs" aria-label={label}>
        {items.map(({ value: item, label: text, icon: Icon }) => (
          <RadixTabs.Trigger key={item} value={item} className="vd-tab">
            {Icon && <Icon size={16} aria-hidden="true" />}
            {text}
          </RadixTabs.Trigger>
        ))}
      </RadixTabs.List>
      <RadixTabs.Content value={value} className="vd-tab-panel">
        {children}
      </RadixTabs.Content>
    </RadixTabs.Root>
  );
}
