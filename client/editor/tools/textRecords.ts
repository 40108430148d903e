// The annotations the text and callout editors make when they commit.
import type { Annotation, Point } from '../annotations/annotation';
import { createAnnotation } from '../annotations/newAnnotation';
import type { StylePreset } from '../canvas/tool';
import { wrapText } from '../kernels/textWrap';

const INK = '#18181B';

export function textAnnotation(text: string, at: Point, fontSize: number, preset: StylePreset | null): Annotation {
  const p = preset?.style ?? {};
  return createAnnotation({
    type: 'text',
    source: 'user',
    status: 'active',
    pageIndex: 0,
    geometry: { type: 'point', points: [at] },
    style: {
      fontColor: p.fontColor ?? p.strokeColor ?? INK,
      fontSize,
      strokeColor: p.strokeColor ?? p.fontColor ?? INK,
    },
    label: text,
  });
}

export interface CalloutInput {
  tip: Point;
  topLeft: Point;
  bottomRight: Point;
  fontSize: number;
  zoom: number;
}

/**
 * The box widens to the typed text's width and, unless auto-fit is off, its height follows the
 * wrapped lines; the top edge stays.
 */
export function calloutAnnotation(
  text: string,
  contentWidth: number,
  input: CalloutInput,
  preset: StylePreset | null,
  measure: (s: string, fontSize: number, fontFamily: string | undefined) => number,
): Annotation {
  const p = preset?.style ?? {};
  const { tip, topLeft, bottomRight, fontSize, zoom } = input;
  const width = Math.max(bottomRight.x - topLeft.x, (contentWidth + 12) / zoom);
  let height = bottomRight.y - topLeft.y;
  if (p.autoFit !== false) {
    const lines = wrapText(text, width - 12, (s) => measure(s, fontSize, p.fontFamily));
    height = 10 + lines.length * fontSize * 1.25;
  }
  return createAnnotation({
    type: 'callout',
    source: 'user',
    status: 'active',
    pageIndex: 0,
    geometry: { type: 'polygon', points: [tip, topLeft, { x: topLeft.x + width, y: topLeft.y + height }] },
    style: {
      strokeColor: p.strokeColor ?? '#0e9f6e',
      fontColor: p.fontColor ?? INK,
      fontSize,
      strokeWidth: p.strokeWidth ?? 1.5,
      ...(p.fontFamily !== undefined ? { fontFamily: p.fontFamily } : {}),
    },
    label: text,
  });
}
