// A small panel anchored to a control (a form, a picker); Escape or a click outside closes it and
// focus returns to the control.
import * as RadixPopover from '@radix-ui/react-popover';
import type { ReactElement, ReactNode } from 'react';
import { classes } from './Button';

export interface PopoverProps {
  trigger: ReactElement;
  children: ReactNode;
  label: string;
  open?: boolean;
  onOpenChange?(open: boolean): void;
  side?: 'top' | 'right' | 'bottom' | 'left';
  className?: string;
}

export function Popover({ trigger, children, label, open, onOpenChange, side = 'bottom', className }: PopoverProps) {
  return (
    <RadixPopover.Root open={open} onOpenChange={onOpenChange}>
      <RadixPopover.Trigger asChild>{trigger}</RadixPopover.Trigger>
      <RadixPopover.Content className={classes('vd-popover', className)} side={side} sideOffset={6} collisionPadding={8} aria-label={label}>
        {children}
      </RadixPopover.Content>
    </RadixPopover.Root>
  );
}
