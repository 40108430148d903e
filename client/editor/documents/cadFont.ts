// The bundled Korean font under a family of our own, so DXF text looks the same on every machine
// whether or not the system has Nanum installed. Loaded once; a failure leaves the fallback fonts.
import { diagnostics } from '../../core/diagnostics/diagnostics';
import { KOREAN_FONT_URL } from '../../core/ui/fontUrls';

const FAMILY = 'VeridraftCadGothic';
export const CAD_FONT_FAMILY = `'${FAMILY}', 'NanumGothic', sans-serif`;

let loading: Promise<void> | null = null;

/** Resolves once the font can be drawn with (or has failed to load). */
export function loadCadFont(): Promise<void> {
  loading ??= (async () => {
    if (typeof FontFace === 'undefined' || typeof document === 'undefined') return;
    try {
      const face = new FontFace(FAMILY, `url(${KOREAN_FONT_URL})`);
      document.fonts.add(await face.load());
    } catch (error) {
      diagnostics().warn('dxf', 'CAD font failed to load', { error: String(error) });
    }
  })();
  return loading;
}
