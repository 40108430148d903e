// A button that copies an invite link and says "복사됨" for a moment when it did.
import { useEffect, useState } from 'react';
import { useT } from '../core/i18n/i18n';

export function CopyLinkButton({ onCopy, label, copiedMs }: { onCopy(): Promise<boolean>; label?: string; copiedMs: number }) {
  const t = useT();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), copiedMs);
    return () => clearTimeout(timer);
  }, [copied, copiedMs]);
  return (
    <button type="button" onClick={() => void onCopy().then((ok) => ok && setCopied(true))}>
      {copied ? t('members.copied') : (label ?? t('members.copyLink'))}
    </button>
  );
}
