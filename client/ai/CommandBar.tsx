// The AI command bar below the canvas: Enter or the send button submits the trimmed text.
import { Send } from 'lucide-react';
import { useState } from 'react';
import { useT } from '../core/i18n/i18n';
import { IconButton } from '../core/ui/IconButton';

export function CommandBar({ onSubmit }: { onSubmit(text: string): void }) {
  const t = useT();
  const [text, setText] = useState('');
  const submit = () => {
    const trimmed = text.trim();
    if (!trimmed) return;
    setText('');
    onSubmit(trimmed);
  };
  return (
    <form
      className="vd-ai-command"
      onSubmit={(e) => {
        e.preventDefault();
        submit();
      }}
    >
      <input value={text} placeholder={t('ai.commandPlaceholder')} aria-label={t('ai.commandLabel')} onChange={(e) => setText(e.currentTarget.value)} />
      <IconButton icon={Send} label={t('ai.commandSend')} type="submit" />
    </form>
  );
}
