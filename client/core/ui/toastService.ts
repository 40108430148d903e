// Short messages stacked at the screen edge. Callable from anywhere; the toast layer renders them.
export type ToastVariant = 'success' | 'info' | 'error';

export interface Toast {
  id: number;
  variant: ToastVariant;
  message: string;
  /** 0 keeps the toast until it is dismissed. */
  duration: number;
}

const DEFAULT_DURATION: Record<ToastVariant, number> = { success: 3500, info: 3500, error: 5000 };

type Listener = (toasts: readonly Toast[]) => void;

export class ToastService {
  private toasts: Toast[] = [];
  private nextId = 1;
  private listeners = new Set<Listener>();
  private timers = new Map<number, ReturnType<typeof setTimeout>>();

  show(variant: ToastVariant, message: string, duration: number = DEFAULT_DURATION[variant]): number {
    const id = this.nextId++;
    this.toasts = [...this.toasts, { id, variant, message, duration }];
    if (duration > 0)
      this.timers.set(
        id,
        setTimeout(() => this.dismiss(id), duration),
      );
    this.emit();
    return id;
  }

  success(message: string): number {
    return this.show('success', message);
  }

  error(message: string): number {
    return this.show('error', message);
  }

  info(message: string): number {
    return this.show('info', message);
  }

  dismiss(id: number): void {
    const timer = this.timers.get(id);
    if (timer) clearTimeout(timer);
    this.timers.delete(id);
    const before = this.toasts.length;
    this.toasts = this.toasts.filter((t) => t.id !== id);
    if (this.toasts.length !== before) this.emit();
  }

  current(): readonly Toast[] {
    return this.toasts;
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private emit(): void {
    for (const listener of this.listeners) listener(this.toasts);
  }
}

export const toast = new ToastService();
