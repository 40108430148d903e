// The engine's drawing order and classification applied to annotation records.
import type { AnnotationClass, AnnotationEngine } from '../../core/engine/annotations';
import type { Annotation } from './annotation';

/** Annotations in drawing order (zOrder, createdAt, id); later ones are drawn on top. */
export function orderAnnotations(engine: Pick<AnnotationEngine, 'annotationOrder'>, list: readonly Annotation[]): Annotation[] {
  const order = engine.annotationOrder(list.map((a) => ({ zOrder: typeof a.zOrder === 'number' ? a.zOrder : 0, createdAt: a.createdAt ?? '', id: a.id })));
  return Array.from(order, (index) => list[index]!);
}

export function classifyAnnotation(engine: Pick<AnnotationEngine, 'classifyAnnotation'>, a: Annotation): AnnotationClass {
  const payload = a.payload ?? {};
  const measurement = payload.measurement as { type?: unknown } | undefined;
  return engine.classifyAnnotation({
    type: a.type,
    layer: a.layer ?? '',
    subject: a.subject ?? '',
    source: a.source ?? '',
    geometryType: a.geometry?.type ?? '',
    measurementType: typeof measurement?.type === 'string' ? measurement.type : '',
    payloadHasSymbol: payload.symbolId != null || payload.symbol != null,
    payloadHasAuthorId: payload.authorId != null,
  });
}
