// Which chosen or dropped files the upload dialog keeps, and which of them "새 도면" would file
// under a drawing that exists already.
import { baseNameOf } from './sheetRecord';

export const ACCEPTED_TYPES = 'application/pdf,image/jpeg,image/png,image/webp,.ifc,.dxf';

const KEPT_MIME = ['application/pdf', 'image/jpeg', 'image/png', 'image/webp'];
const KEPT_NAME = /\.(pdf|jpe?g|png|webp|ifc|dxf)$/i;

export function isAcceptedFile(file: Pick<File, 'name' | 'type'>): boolean {
  return KEPT_MIME.includes(file.type) || KEPT_NAME.test(file.name);
}

/** `chosen` plus the accepted `added` files that are not already there (same name and size). */
export function addFiles<F extends Pick<File, 'name' | 'type' | 'size'>>(chosen: readonly F[], added: readonly F[]): F[] {
  const seen = new Set(chosen.map((f) => `${f.name}:${f.size}`));
  const result = [...chosen];
  for (const file of added) {
    const key = `${file.name}:${file.size}`;
    if (!isAcceptedFile(file) || seen.has(key)) continue;
    seen.add(key);
    result.push(file);
  }
  return result;
}

/**
 * The chain keys of chosen files that a "new drawing" upload would file as the next version of an
 * existing drawing (same key), in the order chosen, each once.
 */
export function existingDrawingsAmong(files: readonly Pick<File, 'name'>[], existingKeys: ReadonlySet<string>): string[] {
  return [...new Set(files.map((f) => baseNameOf(f.name)).filter((key) => existingKeys.has(key)))];
}
