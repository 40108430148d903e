// A modal dialog: focus is trapped inside and returns to where it was, Escape closes it, the rest
// of the page is hidden from screen readers while it is open. It renders in place (not in a
// portal) so the shell's control styles reach it.
import * as RadixDialog from '@radix-ui/react-dialog';
import type { HTMLAttributes, ReactNode, RefObject } from 'react';
import { classes } from './Button';

export interface DialogProps extends Pick<HTMLAttributes<HTMLDivElement>, 'onDragOver' | 'onDrop'> {
  title: ReactNode;
  onClose(): void;
  children: ReactNode;
  /** An alert dialog asks for a decision; it is announced as such. */
  alert?: boolean;
  /** Off for dialogs holding typed input, so a stray click beside them loses nothing. */
  closeOnOutsideClick?: boolean;
  /** The control focused on opening; the first focusable one otherwise. */
  initialFocus?: RefObject<HTMLElement | null>;
  className?: string;
  description?: ReactNode;
  /** Extra attributes of the dialog element (test ids, data hooks). */
  testId?: string;
}

export function Dialog({
  title,
  onClose,
  children,
  alert = false,
  closeOnOutsideClick = true,
  initialFocus,
  className,
  description,
  testId,
  ...dropHandlers
}: DialogProps) {
  return (
    <RadixDialog.Root open onOpenChange={(open) => !open && onClose()}>
      <RadixDialog.Overlay className="vd-modal-backdrop">
        <RadixDialog.Content
          className={classes('vd-modal', className)}
          role={alert ? 'alertdialog' : 'dialog'}
          data-testid={testId}
          {...dropHandlers}
          {...(description ? {} : { 'aria-describedby': undefined })}
          onPointerDownOutside={(event) => !closeOnOutsideClick && event.preventDefault()}
          onOpenAutoFocus={(event) => {
            if (!initialFocus?.current) return;
            event.preventDefault();
            initialFocus.current.focus();
          }}
        >
          <RadixDialog.Title asChild>
            <h2>{title}</h2>
          </RadixDialog.Title>
          {description && <RadixDialog.Description className="vd-dialog-description">{description}</RadixDialog.Description>}
          {children}
        </RadixDialog.Content>
      </RadixDialog.Overlay>
    </RadixDialog.Root>
  );
}
