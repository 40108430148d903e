// The button every view uses: a variant names its role (primary action, danger, quiet), the
// tokens give it its look. An icon from the icon set may lead the label.
import type { LucideIcon } from 'lucide-react';
import { forwardRef, type ButtonHTMLAttributes } from 'react';

export type ButtonVariant = 'secondary' | 'primary' | 'danger' | 'quiet' | 'link';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  icon?: LucideIcon;
}

const VARIANT_CLASS: Record<ButtonVariant, string> = {
  secondary: 'vd-button',
  primary: 'vd-button vd-button-primary',
  danger: 'vd-button vd-button-danger',
  quiet: 'vd-button vd-button-quiet',
  link: 'vd-link-button',
};

export function classes(...names: readonly (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(' ');
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = 'secondary', icon: Icon, className, type = 'button', children, ...rest },
  ref,
) {
  return (
    <button ref={ref} type={type} className={classes(VARIANT_CLASS[variant], className)} {...rest}>
      {Icon && <Icon size={16} aria-hidden="true" />}
      {children}
    </button>
  );
});
