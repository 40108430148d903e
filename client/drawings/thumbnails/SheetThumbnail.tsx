// A sheet card's thumbnail: asked for only when the card comes within 200 px of the visible area
// and stays there for 250 ms.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useEffect, useRef, useState } from 'react';
import type { SheetRecord } from '../sheetRecord';
import { hasDisplayThumbnail, sheetThumbnail } from './sheetThumbnails';

export const NEAR_VIEWPORT_PX = 200;
export const DWELL_MS = 250;

export interface SheetThumbnailProps {
  client: SupabaseClient;
  sheet: SheetRecord;
}

export function SheetThumbnail({ client, sheet }: SheetThumbnailProps) {
  const box = useRef<HTMLDivElement>(null);
  const [url, setUrl] = useState<string | null>(null);
  const wanted = hasDisplayThumbnail(sheet);

  useEffect(() => {
    setUrl(null);
    const element = box.current;
    if (!wanted || !element) return;
    let live = true;
    let dwell: ReturnType<typeof setTimeout> | null = null;
    const start = () => {
      observer.disconnect();
      sheetThumbnail(client, sheet).then(
        (found) => live && setUrl(found),
        () => undefined,
      );
    };
    const observer = new IntersectionObserver(
      (entries) => {
        const near = entries.some((entry) => entry.isIntersecting);
        if (near && !dwell) dwell = setTimeout(start, DWELL_MS);
        if (!near && dwell) {
          clearTimeout(dwell);
          dwell = null;
        }
      },
      { rootMargin: `${NEAR_VIEWPORT_PX}px` },
    );
    observer.observe(element);
    return () => {
      live = false;
      if (dwell) clearTimeout(dwell);
      observer.disconnect();
    };
    // The file behind a card is named by its id, path and type, not by the record object.
  }, [client, sheet.id, sheet.storagePath, sheet.fileType, wanted]);

  return (
    <div ref={box} className="vd-sheet-thumb" aria-hidden={!url}>
      {url ? <img src={url} alt={sheet.name} className="vd-sheet-thumb-image" /> : <span className="vd-sheet-thumb-placeholder" />}
    </div>
  );
}
