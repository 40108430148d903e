// Vite plugin: the label fonts of the PDF export, served by the client itself under /fonts/. They are
// copied at build time from Debian's fonts-nanum and fonts-nanum-coding packages, never committed
// and never fetched from elsewhere.
import { existsSync, readFileSync } from 'node:fs';
import type { Plugin } from 'vite';

export const FONT_ASSETS: Readonly<Record<string, string>> = {
  'NanumGothic-Regular.ttf': '/usr/share/fonts/truetype/nanum/NanumGothic.ttf',
  'NanumGothicCoding-Regular.ttf': '/usr/share/fonts/truetype/nanum/NanumGothicCoding.ttf',
};

function readFont(source: string): Buffer {
  if (!existsSync(source)) {
    throw new Error(`${source} is missing: install fonts-nanum and fonts-nanum-coding (make bootstrap)`);
  }
  return readFileSync(source);
}

export function fontAssets(): Plugin {
  return {
    name: 'veridraft-font-assets',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = req.url?.startsWith('/fonts/') ? decodeURIComponent(req.url.slice('/fonts/'.length).split('?')[0]!) : null;
        const source = name ? FONT_ASSETS[name] : undefined;
        if (!source) return next();
        res.setHeader('Content-Type', 'font/ttf');
        res.end(readFont(source));
      });
    },
    generateBundle() {
      for (const [name, source] of Object.entries(FONT_ASSETS)) {
        this.emitFile({ type: 'asset', fileName: `fonts/${name}`, source: readFont(source) });
      }
    },
  };
}
