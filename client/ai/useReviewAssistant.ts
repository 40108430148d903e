// The review assistant's state: findings of a drawing review and answers to questions, one request
// at a time (the busy flag), each record kept with the page it was asked about and dropped when the
// view moves to another page or file. Accepting a finding adds a markup on its page; promoting it
// makes an inspection item or an RFI through the project link.
import { useCallback, useEffect, useRef, useState } from 'react';
import { koreanText as k, uiText } from '../core/i18n/i18n';
import { createAnnotation } from '../editor/annotations/newAnnotation';
import type { Annotation } from '../editor/annotations/annotation';
import type { DrawingDocument } from '../editor/documents/drawingDocument';
import type { MeasureEngine } from '../core/engine/measure';
import type { AxProxy } from './axProxy';
import { outputTypeOf, samePage, type Answer, type AxPage, type Finding, type NormPoint, type Suggestion } from './axRecords';
import { REVIEW_MARKUP_STYLE } from './aiColours';
import { IMAGE_SIDE, pageImage, pageSizeOf } from './pageRequest';
import { readAnswer, readFindings, readSuggestion } from './readAnswers';
import { promotionBody, promotionPin, promotionPriority, promotionTitle } from './kernels/promotion';

/** Where promoted findings go: a project sheet's inspection items and RFIs, as the role allows. */
export interface PromotionLink {
  canIssue: boolean;
  canRfi: boolean;
  createIssue(issue: { sheet: string; page: number; x: number; y: number; title: string; description: string; priority: string }): Promise<{ number: number }>;
  createRfi(rfi: { subject: string; question: string; page: number; x: number; y: number }): Promise<{ number: number }>;
  sheetId: string;
}

export interface ReviewOptions {
  proxy: AxProxy | null;
  /** Converts edited values in 평 to ㎡. */
  measure: MeasureEngine | null;
  doc: DrawingDocument | null;
  at: AxPage | null;
  addMarkup(annotation: Annotation, at: AxPage): boolean;
  setStatus(text: string): void;
}

type Kind = 'review' | 'question' | 'measure';

export function useReviewAssistant(options: ReviewOptions) {
  const [findings, setFindings] = useState<Finding[]>([]);
  const [answers, setAnswers] = useState<Answer[]>([]);
  const [suggestions, setSuggestions] = useState<Suggestion[]>([]);
  const added = useRef(new Set<string>());
  const [running, setRunning] = useState<Kind | null>(null);
  const [errors, setErrors] = useState<Partial<Record<Kind, string>>>({});
  const [noConnection, setNoConnection] = useState(false);
  const busy = useRef(false);
  const latest = useRef(options);
  latest.current = options;

  const pageId = options.at ? `${options.at.fileId}:${options.at.pageIndex}` : '';
  useEffect(() => {
    setFindings([]);
    setAnswers([]);
    setSuggestions([]);
  }, [pageId]);

  // One measurement, question or review at a time.
  const request = useCallback(
    async <T>(kind: Kind, work: (image: string, at: AxPage, size: { width: number; height: number }) => Promise<T>): Promise<T | null> => {
      const { proxy, doc, at } = latest.current;
      if (!doc || !at) return null;
      if (busy.current) throw new Error(uiText('ai.busy'));
      if (!proxy) throw new Error(uiText('ai.signInNeeded'));
      const size = pageSizeOf(doc, at.pageIndex);
      if (!size) return null;
      busy.current = true;
      setRunning(kind);
      try {
        const image = await pageImage(doc, at.pageIndex, IMAGE_SIDE);
        const result = await work(image, at, size);
        return samePage(latest.current.at, at) ? result : null;
      } finally {
        busy.current = false;
        setRunning(null);
      }
    },
    [],
  );

  const fail = useCallback((kind: Kind, error: unknown, status: string) => {
    const message = error instanceof Error ? error.message : String(error);
    setNoConnection(error instanceof Error && error.name === 'AXNoCredentialError');
    setErrors((e) => ({ ...e, [kind]: message }));
    latest.current.setStatus(status);
  }, []);

  const review = useCallback(async () => {
    latest.current.setStatus(k('review.running'));
    try {
      const found = await request('review', async (image, at, size) =>
        readFindings(await latest.current.proxy!.reviewDrawing({ afterImageBase64: image, mode: 'consistency', pageSizePt: size }), at),
      );
      if (!found) return;
      setNoConnection(false);
      setErrors((e) => ({ ...e, review: undefined }));
      setFindings((current) => [...current.filter((f) => !found.some((n) => n.id === f.id)), ...found]);
      latest.current.setStatus(k('review.done'));
    } catch (error) {
      fail('review', error, k('review.failed'));
    }
  }, [request, fail]);

  const ask = useCallback(
    async (question: string) => {
      latest.current.setStatus(uiText('qa.reading'));
      try {
        const answer = await request('question', async (image, at, size) =>
          readAnswer(await latest.current.proxy!.askQuestion({ pageImageBase64: image, question, pageSizePt: size }), at),
        );
        if (!answer) return;
        setNoConnection(false);
        setErrors((e) => ({ ...e, question: undefined }));
        setAnswers((current) => [...current, answer]);
        latest.current.setStatus(uiText('qa.done'));
      } catch (error) {
        fail('question', error, uiText('qa.failed'));
      }
    },
    [request, fail],
  );

  const measureRegion = useCallback(
    async (regionPolygon: NormPoint[]) => {
      latest.current.setStatus(uiText('aiMeasure.running'));
      try {
        const suggestion = await request('measure', async (image, at, size) =>
          readSuggestion(
            await latest.current.proxy!.requestMeasurement({ pageImageBase64: image, regionPolygon, pageSizePt: size, userPrompt: k('aiMeasure.prompt') }),
            at,
          ),
        );
        if (!suggestion) return;
        setNoConnection(false);
        setSuggestions((current) => [...current.filter((s) => s.id !== suggestion.id), suggestion]);
        latest.current.setStatus(uiText('aiMeasure.done'));
      } catch (error) {
        fail('measure', error, uiText('aiMeasure.failed'));
      }
    },
    [request, fail],
  );

  const acceptSuggestion = useCallback(
    (id: string) => {
      const suggestion = suggestions.find((s) => s.id === id);
      if (!suggestion || suggestion.status !== 'pending') return;
      setSuggestions((current) => current.map((s) => (s.id === id ? { ...s, status: 'accepted' } : s)));
      const { doc, addMarkup, setStatus } = latest.current;
      const size = doc ? pageSizeOf(doc, suggestion.page.pageIndex) : null;
      // Once per suggestion, and only for an outline.
      if (!size || suggestion.evidence.polygon.length < 2 || added.current.has(id)) return;
      added.current.add(id);
      const made = addMarkup(
        createAnnotation({
          type: 'ai-suggestion',
          source: 'ai',
          status: 'accepted',
          pageIndex: suggestion.page.pageIndex,
          fileId: suggestion.page.fileId,
          geometry: { type: 'polygon', points: suggestion.evidence.polygon.map((p) => ({ x: p.x * size.width, y: p.y * size.height })) },
          style: REVIEW_MARKUP_STYLE,
          label: suggestion.result.displayText,
          payload: { kind: 'ax-measurement', valueInSqm: suggestion.result.valueInSqm },
        }),
        suggestion.page,
      );
      if (made) setStatus(uiText('aiMeasure.saved'));
    },
    [suggestions],
  );

  const editSuggestion = useCallback((id: string, value: number, unit: 'sqm' | 'pyeong') => {
    const measure = latest.current.measure;
    if (!Number.isFinite(value) || !measure) return;
    // toDisplayArea gives 평 per ㎡; an edited value in 평 goes back through the same factor.
    const valueInSqm = unit === 'pyeong' ? value / measure.toDisplayArea(1, 'pyeong').value : value;
    const displayText = `${value.toFixed(2)} ${unit === 'pyeong' ? uiText('aiMeasure.pyeong') : '㎡'}`;
    setSuggestions((current) => current.map((s) => (s.id === id ? { ...s, status: 'edited', result: { ...s.result, valueInSqm, displayText } } : s)));
  }, []);

  const rejectSuggestion = useCallback((id: string) => {
    setSuggestions((current) => current.map((s) => (s.id === id && s.status === 'pending' ? { ...s, status: 'rejected' } : s)));
  }, []);

  const acceptFinding = useCallback(
    (id: string) => {
      const finding = findings.find((f) => f.id === id);
      if (!finding || finding.status !== 'pending') return;
      setFindings((current) => current.map((f) => (f.id === id ? { ...f, status: 'accepted' } : f)));
      const { doc, addMarkup, setStatus } = latest.current;
      const size = doc ? pageSizeOf(doc, finding.page.pageIndex) : null;
      if (!size || finding.region.length < 2) return;
      const type = outputTypeOf(finding);
      const added = addMarkup(
        createAnnotation({
          type: 'ai-suggestion',
          source: 'ai',
          status: 'accepted',
          reviewStatus: 'inReview',
          pageIndex: finding.page.pageIndex,
          fileId: finding.page.fileId,
          geometry: { type: 'polygon', points: finding.region.map((p) => ({ x: p.x * size.width, y: p.y * size.height })) },
          style: REVIEW_MARKUP_STYLE,
          label: k('review.markupLabel', { type, description: finding.description }),
          subject: k('review.markupSubject', { type }),
          isAI: true,
          confidence: finding.confidence,
          evidence: finding.evidence?.summary ?? finding.description,
          payload: {
            kind: 'ax-review-finding',
            outputType: type,
            category: finding.category,
            severity: finding.severity,
            ruleId: finding.ruleId ?? null,
            kdsRef: finding.kdsRef ?? null,
            evidence: finding.evidence ?? null,
            requiresEngineerReview: finding.requiresEngineerReview ?? false,
          },
        }),
        finding.page,
      );
      if (added) setStatus(k('review.acceptedStatus'));
    },
    [findings],
  );

  const rejectFinding = useCallback((id: string) => {
    setFindings((current) => current.map((f) => (f.id === id && f.status === 'pending' ? { ...f, status: 'rejected' } : f)));
  }, []);

  const promote = useCallback(
    async (id: string, to: 'issue' | 'rfi', link: PromotionLink) => {
      const finding = findings.find((f) => f.id === id);
      const { doc, setStatus } = latest.current;
      if (!finding) return;
      const pin = promotionPin(finding.region, doc ? pageSizeOf(doc, finding.page.pageIndex) : null);
      if (!pin) {
        setStatus(k('promote.noPin'));
        return;
      }
      const title = promotionTitle(finding);
      const body = promotionBody(finding);
      try {
        if (to === 'issue') {
          const made = await link.createIssue({
            sheet: link.sheetId,
            page: finding.page.pageIndex,
            ...pin,
            title,
            description: body,
            priority: promotionPriority(finding),
          });
          setStatus(k('promote.issueDone', { number: made.number }));
        } else {
          const made = await link.createRfi({ subject: title, question: body, page: finding.page.pageIndex, ...pin });
          setStatus(k('promote.rfiDone', { number: made.number }));
        }
      } catch (error) {
        setStatus(k('promote.failed', { error: error instanceof Error ? error.message : String(error) }));
      }
    },
    [findings],
  );

  return {
    findings: findings.filter((f) => f.status !== 'rejected'),
    allFindings: findings,
    answers,
    suggestions: suggestions.filter((s) => s.status !== 'rejected'),
    measureRegion,
    acceptSuggestion,
    editSuggestion,
    rejectSuggestion,
    running,
    errors,
    noConnection,
    review,
    ask,
    acceptFinding,
    rejectFinding,
    promote,
    clearFindings: () => setFindings([]),
    clearAnswers: () => setAnswers([]),
  };
}

export type ReviewAssistant = ReturnType<typeof useReviewAssistant>;
