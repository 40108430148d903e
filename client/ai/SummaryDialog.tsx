// "AI 검토 변경요약서": the summary of the findings, copied or saved as Markdown.
import { useEffect, useState } from 'react';
import { koreanText as k } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import { Dialog } from '../core/ui/Dialog';
import type { Finding } from './axRecords';
import { summaryCounts, summaryMarkdown, summarySections } from './kernels/changeSummary';

const COPIED_MS = 1600;

export interface SummaryDialogProps {
  findings: readonly Finding[];
  /** Saves the Markdown under a file name (the platform's save dialog or a download). */
  saveText(name: string, text: string, mediaType: string): Promise<void> | void;
  onClose(): void;
}

export function SummaryDialog({ findings, saveText, onClose }: SummaryDialogProps) {
  const [copied, setCopied] = useState(false);
  const [now] = useState(() => new Date());
  const counts = summaryCounts(findings);
  const markdown = summaryMarkdown(findings, now);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  return (
    <Dialog title={k('summary.modalTitle')} onClose={onClose} testId="ai-summary">
      {counts.total === 0 ? (
        <p>{k('summary.empty')}</p>
      ) : (
        <div className="vd-ai-summary">
          <p>{markdown.split('\n')[2]}</p>
          <p>{k('summary.total', { n: counts.total }) + k('summary.counts', { e: counts.error, w: counts.warning, i: counts.info })}</p>
          {counts.engineer > 0 && <p className="vd-ai-banner">{k('summary.engineerCount', { n: counts.engineer })}</p>}
          {summarySections(findings).map((section) => (
            <section key={section.type}>
              <h4>{k('summary.section', { type: section.type, n: section.findings.length }).replace(/^## /, '')}</h4>
              <ol>
                {section.findings.map((f) => (
                  <li key={f.id}>{f.description}</li>
                ))}
              </ol>
            </section>
          ))}
          <p className="vd-muted">{k('review.disclaimer')}</p>
        </div>
      )}
      <div className="vd-ai-row">
        <Button
          disabled={counts.total === 0}
          onClick={() =>
            void navigator.clipboard?.writeText(markdown).then(
              () => setCopied(true),
              () => setCopied(false),
            )
          }
        >
          {copied ? k('summary.copied') : k('summary.copy')}
        </Button>
        <Button disabled={counts.total === 0} onClick={() => void saveText(k('summary.fileName'), markdown, 'text/markdown;charset=utf-8')}>
          {k('summary.download')}
        </Button>
        <Button variant="quiet" onClick={onClose}>
          {k('summary.close')}
        </Button>
      </div>
    </Dialog>
  );
}
