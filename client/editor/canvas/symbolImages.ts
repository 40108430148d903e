// Placed symbols' drawings as images, made once per symbol and ink colour; a newly ready image asks
// the canvas to redraw.

export class SymbolImages {
  private readonly cache = new Map<string, HTMLImageElement | null>();

  constructor(private readonly onReady: () => void) {}

  /** The ready image, or null while it loads (or when it could not be made). */
  get(symbolId: string, svgBody: string, ink: string): HTMLImageElement | null {
    const key = `${symbolId}|${ink}`;
    if (this.cache.has(key)) {
      const image = this.cache.get(key)!;
      return image?.complete && image.naturalWidth > 0 ? image : null;
    }
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100" color="${escapeAttribute(ink)}" preserveAspectRatio="none">${svgBody}</svg>`;
    const image = new Image();
    image.onload = () => this.onReady();
    image.onerror = () => this.cache.set(key, null);
    image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
    this.cache.set(key, image);
    return null;
  }
}

function escapeAttribute(value: string): string {
  return value.replace(/[^#a-zA-Z0-9(),.% ]/g, '');
}
