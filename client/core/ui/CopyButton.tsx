// A button that copies a text and reads `copiedLabel` for a moment when it did; a failed copy is
// reported through onFailure.
import { useEffect, useState } from 'react';
import { Button } from './Button';

export function CopyButton(props: { text: string; label: string; copiedLabel: string; copiedMs: number; onFailure(): void }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), props.copiedMs);
    return () => clearTimeout(timer);
  }, [copied, props.copiedMs]);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(props.text);
      setCopied(true);
    } catch {
      props.onFailure();
    }
  };
  return <Button onClick={() => void copy()}>{copied ? props.copiedLabel : props.label}</Button>;
}
