// DXF files written before AutoCAD 2007 hold their text in the drawing's Windows code page (named by
// $DWGCODEPAGE, ANSI_949 for Korean). The engine reads UTF-8, so such bytes are converted first;
// UTF-8 files pass through untouched.

/** Browser encoding labels of the code pages DXF files name. */
const CODE_PAGES: Readonly<Record<string, string>> = {
  ANSI_949: 'euc-kr', // the WHATWG "euc-kr" decoder is Windows code page 949
  ANSI_932: 'shift_jis',
  ANSI_936: 'gbk',
  ANSI_950: 'big5',
  ANSI_1250: 'windows-1250',
  ANSI_1251: 'windows-1251',
  ANSI_1252: 'windows-1252',
};

/** Looks for $DWGCODEPAGE in the header (the first 64 KB are plenty). */
export function dxfCodePage(bytes: Uint8Array): string | null {
  const head = new TextDecoder('latin1').decode(bytes.subarray(0, 65536));
  const match = /\$DWGCODEPAGE\s*\r?\n\s*3\s*\r?\n\s*([^\r\n]+)/i.exec(head);
  return match ? match[1]!.trim().toUpperCase() : null;
}

function isUtf8(bytes: Uint8Array): boolean {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch {
    return false;
  }
}

/** The bytes as UTF-8: unchanged when they already are, else decoded from the file's code page (Korean when it names none). */
export function dxfUtf8(bytes: Uint8Array): Uint8Array {
  if (isUtf8(bytes)) return bytes;
  const label = CODE_PAGES[dxfCodePage(bytes) ?? ''] ?? 'euc-kr';
  return new TextEncoder().encode(new TextDecoder(label).decode(bytes));
}
