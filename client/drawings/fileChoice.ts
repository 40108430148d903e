// Which chosen or dropped files the upload dialog keeps.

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
