// Build settings read by the client.
interface ImportMetaEnv {
  readonly VITE_BACKEND_URL?: string;
  readonly VITE_PUBLISHABLE_KEY?: string;
  /** The public web origin for help, terms and download pages; the serving origin when unset. */
  readonly VITE_PUBLIC_WEB_ORIGIN?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
