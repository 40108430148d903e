// The AI assistant in an editor view: the panel and its tabs, the canvas layer, the edit bar and the
// command bar, over the review assistant and the estimator of the page shown.
import { Sparkles } from 'lucide-react';
import { useCallback, useState, type ReactNode, type RefObject } from 'react';
import type { Engine } from '../core/engine/engine';
import type { Calibration } from '../core/engine/measure';
import { useT } from '../core/i18n/i18n';
import { Button } from '../core/ui/Button';
import type { Annotation } from '../editor/annotations/annotation';
import type { CanvasControls } from '../editor/canvas/DrawingCanvas';
import type { DrawingDocument } from '../editor/documents/drawingDocument';
import { AiCanvasLayer } from './AiCanvasLayer';
import type { AiMeasureTool } from './AiMeasureTool';
import { SuggestionCards } from './SuggestionCards';
import type { AiLink } from './aiLink';
import { AiPanel, type AiTab } from './AiPanel';
import type { AxPage } from './axRecords';
import { CalcTab } from './CalcTab';
import { CommandBar } from './CommandBar';
import { EstimateTab } from './EstimateTab';
import { routeCommand } from './kernels/commandRouting';
import { pageSizeOf } from './pageRequest';
import { QaTab } from './QaTab';
import { ReviewTab } from './ReviewTab';
import { useEstimator } from './useEstimator';
import { useReviewAssistant } from './useReviewAssistant';

const IMAGE_FILE = /\.(jpe?g|png|webp)$/i;

export interface EditorAiOptions {
  engine: Engine | null;
  link: AiLink | null;
  doc: DrawingDocument | null;
  fileName: string | null;
  /** The page shown; null while no drawing is ready. */
  at: AxPage | null;
  calibration: Calibration | null;
  applyDetectedScale(text: string | null): void;
  addMarkup(annotation: Annotation, at: AxPage): boolean;
  controls: RefObject<CanvasControls | null>;
  /** The rail's AI area tool, whose framed regions this assistant measures. */
  measureTool: AiMeasureTool;
  saveText(name: string, text: string, mediaType: string): Promise<void> | void;
  setStatus(text: string): void;
}

export interface EditorAi {
  toggle: ReactNode;
  panel: ReactNode;
  layer: ReactNode;
  commandBar: ReactNode;
}

export function useEditorAi(options: EditorAiOptions): EditorAi {
  const t = useT();
  const [open, setOpen] = useState(false);
  const [tab, setTab] = useState<AiTab>('estimate');
  const [hovered, setHovered] = useState<string | null>(null);
  const { engine, link, doc, at, calibration, setStatus } = options;
  const proxy = link?.proxy ?? null;
  const estimator = useEstimator({ engine, proxy, doc, at, calibration, addMarkup: options.addMarkup, setStatus });
  const assistant = useReviewAssistant({ proxy, measure: engine?.measure ?? null, doc, at, addMarkup: options.addMarkup, setStatus });
  const pageSize = doc && at ? pageSizeOf(doc, at.pageIndex) : null;
  options.measureTool.onRegion = (polygon) => void assistant.measureRegion(polygon);
  const format = useCallback((n: number) => (engine ? engine.measure.formatQuantity(n, false) : n.toFixed(2)), [engine]);

  const show = (next: AiTab) => {
    setOpen(true);
    setTab(next);
  };
  const command = (text: string) => {
    const route = routeCommand(text, calibration !== null);
    if (route === 'review') {
      show('review');
      void assistant.review();
    } else if (route === 'calc') show('calc');
    else if (route === 'scale') options.applyDetectedScale(estimator.analysis?.scale ?? null);
    else {
      show('qa');
      void assistant.ask(text);
    }
  };
  const locate = (id: string) => {
    const answer = assistant.answers.find((a) => a.id === id);
    if (answer) setStatus(t('qa.located', { n: answer.locations.length }));
  };

  const toggle = (
    <Button variant={open ? 'primary' : 'secondary'} icon={Sparkles} aria-pressed={open} onClick={() => setOpen((o) => !o)} data-testid="ai-toggle">
      {t('ai.toggle')}
    </Button>
  );
  const panel = open && (
    <AiPanel tab={tab} onTab={setTab} findingCount={assistant.findings.length} answerCount={assistant.answers.length} onClose={() => setOpen(false)}>
      {tab === 'estimate' && (
        <EstimateTab
          estimator={estimator}
          measure={engine?.measure ?? null}
          calibrated={calibration !== null}
          imageDrawing={IMAGE_FILE.test(options.fileName ?? '')}
          applyScale={options.applyDetectedScale}
        />
      )}
      {tab === 'review' && (
        <ReviewTab
          assistant={assistant}
          canRun={doc !== null && at !== null}
          promotion={link?.promotion ?? null}
          onHover={setHovered}
          saveText={options.saveText}
        />
      )}
      {tab === 'qa' && <QaTab assistant={assistant} onLocate={locate} />}
      {tab === 'calc' && <CalcTab engine={engine?.calculators ?? null} />}
    </AiPanel>
  );
  const layer = at && pageSize && (
    <>
      <AiCanvasLayer
        controls={options.controls}
        at={at}
        pageSize={pageSize}
        estimator={estimator}
        findings={assistant.findings}
        suggestions={assistant.suggestions}
        answers={assistant.answers}
        hoveredFinding={hovered}
        format={format}
      />
      <SuggestionCards assistant={assistant} measure={engine?.measure ?? null} />
      {estimator.proposal?.status === 'editing' && (
        <div className="vd-ai-editbar" role="status">
          <span>{t('estimator.editBar')}</span>
          <Button variant="primary" onClick={estimator.toggleEdit}>
            {t('estimator.doneEditing')}
          </Button>
        </div>
      )}
    </>
  );
  return { toggle, panel, layer, commandBar: at && <CommandBar onSubmit={command} /> };
}
