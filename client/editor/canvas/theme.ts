// The canvas colours, read from the document's theme variables with fixed defaults.

export interface CanvasTheme {
  canvasBg: string;
  paper: string;
  ink: string;
  ink2: string;
  paperEdge: string;
  accent: string;
  surface: string;
  paperShadow: string;
}

export const DEFAULT_THEME: CanvasTheme = {
  canvasBg: '#eceef0',
  paper: '#ffffff',
  ink: '#1c1f22',
  ink2: '#6c727a',
  paperEdge: '#dcdee2',
  accent: '#0e9f6e',
  surface: '#ffffff',
  paperShadow: 'rgba(0,0,0,0.18)',
};

export function readTheme(root: HTMLElement = document.documentElement): CanvasTheme {
  const style = getComputedStyle(root);
  const read = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  const dark = root.dataset.theme === 'dark';
  return {
    canvasBg: read('--canvas-bg', DEFAULT_THEME.canvasBg),
    paper: read('--paper', DEFAULT_THEME.paper),
    ink: read('--paper-ink', DEFAULT_THEME.ink),
    ink2: read('--paper-ink-2', DEFAULT_THEME.ink2),
    paperEdge: read('--border', DEFAULT_THEME.paperEdge),
    accent: read('--a-500', DEFAULT_THEME.accent),
    surface: read('--surface', DEFAULT_THEME.surface),
    paperShadow: dark ? 'rgba(0,0,0,0.6)' : 'rgba(0,0,0,0.18)',
  };
}

/** Calls back whenever the root's theme or contrast attribute changes. */
export function watchTheme(onChange: (theme: CanvasTheme) => void): () => void {
  const root = document.documentElement;
  const observer = new MutationObserver(() => onChange(readTheme(root)));
  observer.observe(root, { attributes: true, attributeFilter: ['data-theme', 'data-contrast'] });
  return () => observer.disconnect();
}
