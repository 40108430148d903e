// When a photo was taken, from its EXIF block. The bytes come from anyone's camera or phone, so the
// reading is left to a well-tried parser and every failure (no EXIF, a broken or truncated block)
// is simply "unknown".
import { parse } from 'exifr/dist/lite.esm.mjs';

/** Only the start of a file holds the EXIF block of a JPEG. */
const EXIF_WINDOW = 256 * 1024;
const EXIF_TIME = /^(\d{4}):(\d{2}):(\d{2})[ T](\d{2}):(\d{2}):(\d{2})/;

/** "2024:05:17 14:03:09" read as local time; null when it is not a real date-time. */
export function exifTimeToIso(text: unknown): string | null {
  if (typeof text !== 'string') return null;
  const parts = EXIF_TIME.exec(text.trim());
  if (!parts) return null;
  const [year, month, day, hour, minute, second] = parts.slice(1).map(Number) as [number, number, number, number, number, number];
  const date = new Date(year, month - 1, day, hour, minute, second);
  const real = date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day && hour < 24 && minute < 60 && second < 60;
  return real ? date.toISOString() : null;
}

/** The original capture time (else the digitised time) of a JPEG; null when unknown. */
export async function photoTakenAt(bytes: Uint8Array): Promise<string | null> {
  try {
    const tags = (await parse(bytes.subarray(0, EXIF_WINDOW), {
      exif: { pick: ['DateTimeOriginal', 'CreateDate'] },
      gps: false,
      interop: false,
      ifd1: false,
      reviveValues: false,
    })) as { DateTimeOriginal?: unknown; CreateDate?: unknown } | undefined;
    return exifTimeToIso(tags?.DateTimeOriginal) ?? exifTimeToIso(tags?.CreateDate);
  } catch {
    return null;
  }
}
