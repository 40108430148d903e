// The files open in one editor view ("f0", "f1", … in opening order) and which one is active.
import type { DrawingDocument } from '../documents/drawingDocument';
import type { IncomingFile } from '../documents/openDocument';

export interface OpenFile {
  id: string;
  doc: DrawingDocument;
  pageCount: number;
  fileName: string;
  /** Untouched copy of the bytes as loaded (saving, embedded markups). */
  originalBuffer: Uint8Array;
}

export type LoadState = { kind: 'idle' } | { kind: 'loading' } | { kind: 'error'; message: string } | { kind: 'ready'; file: OpenFile };

export type Opener = (file: IncomingFile) => Promise<DrawingDocument>;

export interface FileSetSnapshot {
  files: readonly OpenFile[];
  activeId: string | null;
  state: LoadState;
}

export class FileSet {
  private files: OpenFile[] = [];
  private activeId: string | null = null;
  private state: LoadState = { kind: 'idle' };
  private failure: string | null = null;
  private counter = 0;
  private generation = 0;
  private snapshotCache: FileSetSnapshot | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly open: Opener) {}

  snapshot(): FileSetSnapshot {
    this.snapshotCache ??= { files: [...this.files], activeId: this.activeId, state: this.state };
    return this.snapshotCache;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  active(): OpenFile | null {
    return this.files.find((f) => f.id === this.activeId) ?? null;
  }

  /**
   * Replaces every open file by this one, once it has opened: a file that cannot be opened leaves
   * the open files as they were (the view goes back to the active one; `lastFailure` says why).
   * `beforeReplace` runs just before the old files are closed, so the view can let go of them
   * before anyone hears of the change. Resolves to the new id, or null on failure.
   */
  loadFile(file: IncomingFile, beforeReplace?: (closing: readonly OpenFile[]) => void): Promise<string | null> {
    return this.openAndAppend(file, true, (opened) => {
      beforeReplace?.(this.files);
      for (const open of this.files) open.doc.close();
      this.files = [opened];
    });
  }

  /** Appends a file and activates it. Resolves to its id, or null on failure (others untouched). */
  addFile(file: IncomingFile): Promise<string | null> {
    return this.openAndAppend(file, false, (opened) => {
      this.files = [...this.files, opened];
    });
  }

  /** Why the last load or add failed, or null. */
  get lastFailure(): string | null {
    return this.failure;
  }

  setActiveFile(id: string): void {
    const file = this.files.find((f) => f.id === id);
    // Choosing the active file again also leaves an error left by a failed add.
    if (!file || (id === this.activeId && this.state.kind === 'ready')) return;
    this.activeId = id;
    this.state = { kind: 'ready', file };
    this.changed();
  }

  removeFile(id: string): void {
    const file = this.files.find((f) => f.id === id);
    if (!file) return;
    file.doc.close();
    this.files = this.files.filter((f) => f !== file);
    if (this.activeId === id) {
      const first = this.files[0] ?? null;
      this.activeId = first?.id ?? null;
      this.state = first ? { kind: 'ready', file: first } : { kind: 'idle' };
    }
    this.changed();
  }

  /** Closes every document (the view is going away). */
  dispose(): void {
    this.generation++;
    for (const file of this.files) file.doc.close();
    this.files = [];
    this.activeId = null;
    this.state = { kind: 'idle' };
    this.changed();
  }

  private async openAndAppend(incoming: IncomingFile, replace: boolean, place: (opened: OpenFile) => void): Promise<string | null> {
    const generation = ++this.generation;
    const originalBuffer = incoming.data.slice();
    const shown = replace && this.state.kind === 'ready' ? this.state.file : null;
    this.failure = null;
    this.state = { kind: 'loading' };
    this.changed();
    let doc: DrawingDocument;
    try {
      doc = await this.open({ ...incoming, data: incoming.data.slice() });
    } catch (error) {
      if (generation === this.generation) {
        this.failure = error instanceof Error ? error.message : String(error);
        // A failed replacement replaced nothing: the view goes back to the file it showed.
        this.state = shown && this.files.includes(shown) ? { kind: 'ready', file: shown } : { kind: 'error', message: this.failure };
        this.changed();
      }
      return null;
    }
    if (generation !== this.generation) {
      // A newer load started meanwhile; this result is no longer wanted.
      doc.close();
      return null;
    }
    const file: OpenFile = {
      id: `f${this.counter++}`,
      doc,
      pageCount: doc.pageCount,
      fileName: incoming.name,
      originalBuffer,
    };
    place(file);
    this.activeId = file.id;
    this.state = { kind: 'ready', file };
    this.changed();
    return file.id;
  }

  private changed(): void {
    this.snapshotCache = null;
    for (const listener of [...this.listeners]) listener();
  }
}
