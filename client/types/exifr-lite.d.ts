// The JPEG/TIFF-only build of the EXIF reader carries the same API as the package's main entry.
declare module 'exifr/dist/lite.esm.mjs' {
  export { parse } from 'exifr';
}
