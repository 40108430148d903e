// One confirmation dialog at a time; a new request answers the pending one with false.
export interface ConfirmRequest {
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
}

export interface PendingConfirm {
  request: ConfirmRequest;
  answer: (ok: boolean) => void;
}

type Listener = (pending: PendingConfirm | null) => void;

export class ConfirmService {
  private pending: PendingConfirm | null = null;
  private listeners = new Set<Listener>();

  confirm(request: ConfirmRequest): Promise<boolean> {
    this.pending?.answer(false);
    return new Promise<boolean>((resolve) => {
      const entry: PendingConfirm = {
        request,
        answer: (ok) => {
          if (this.pending !== entry) return;
          this.pending = null;
          this.emit();
          resolve(ok);
        },
      };
      this.pending = entry;
      this.emit();
    });
  }

  current(): PendingConfirm | null {
    return this.pending;
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private emit(): void {
    for (const listener of this.listeners) listener(this.pending);
  }
}

export const confirmation = new ConfirmService();

export function confirm(request: ConfirmRequest): Promise<boolean> {
  return confirmation.confirm(request);
}
