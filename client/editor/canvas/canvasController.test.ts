import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CanvasController } from './canvasController';
import type { CanvasTool } from './tool';

type Listener = (event: Event) => void;

/** A canvas element with just what the controller touches; events are fired by hand. */
function fakeCanvas() {
  const listeners = new Map<string, Listener[]>();
  const noop = () => undefined;
  const ctx = new Proxy({}, { get: () => noop, set: () => true });
  const canvas = {
    clientWidth: 800,
    clientHeight: 600,
    width: 0,
    height: 0,
    style: {} as Record<string, string>,
    dataset: {} as Record<string, string>,
    addEventListener: (type: string, fn: Listener) => listeners.set(type, [...(listeners.get(type) ?? []), fn]),
    removeEventListener: noop,
    getBoundingClientRect: () => ({ left: 0, top: 0 }),
    getContext: () => ctx,
    setPointerCapture: noop,
    hasPointerCapture: () => false,
  };
  const fire = (type: string, init: Record<string, unknown>) => {
    const event = { preventDefault: noop, pointerId: 1, button: 0, altKey: false, clientX: 0, clientY: 0, ...init };
    for (const fn of listeners.get(type) ?? []) fn(event as unknown as Event);
  };
  return { canvas: canvas as unknown as HTMLCanvasElement, fire };
}

function recordingTool() {
  const calls: string[] = [];
  const tool: CanvasTool = {
    name: 'probe',
    cursor: 'crosshair',
    onPointerDown: (e, ctx) => calls.push(`down ${JSON.stringify(ctx.screenToPdf({ x: e.clientX, y: e.clientY }))}`),
    onPointerMove: (e) => calls.push(`move ${e.clientX}`),
    onPointerUp: () => calls.push('up'),
    reset: () => calls.push('reset'),
  };
  return { tool, calls };
}

const windowListeners = new Map<string, Listener>();

beforeEach(() => {
  windowListeners.clear();
  vi.stubGlobal('window', {
    devicePixelRatio: 1,
    addEventListener: (type: string, fn: Listener) => windowListeners.set(type, fn),
    removeEventListener: () => undefined,
  });
  vi.stubGlobal('requestAnimationFrame', () => 1);
  vi.stubGlobal('cancelAnimationFrame', () => undefined);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('canvas input routing', () => {
  it('hands left presses, drags, hovers and releases to the active tool with page coordinates', () => {
    const { canvas, fire } = fakeCanvas();
    const controller = new CanvasController(canvas);
    const { tool, calls } = recordingTool();
    controller.setTool(tool);
    expect(canvas.style.cursor).toBe('crosshair');
    fire('pointermove', { clientX: 5 });
    fire('pointerdown', { clientX: 10, clientY: 20 });
    fire('pointermove', { clientX: 12 });
    fire('pointerup', {});
    expect(calls).toEqual(['reset', 'move 5', 'down {"x":10,"y":20}', 'move 12', 'up']);
    controller.destroy();
  });

  it.each([
    ['the middle button', { button: 1 }, false],
    ['Alt + left button', { altKey: true }, false],
    ['a held Space key', {}, true],
  ])('%s pans instead of reaching the tool', (_name, press, holdSpace) => {
    const { canvas, fire } = fakeCanvas();
    const controller = new CanvasController(canvas);
    const { tool, calls } = recordingTool();
    controller.setTool(tool);
    if (holdSpace) windowListeners.get('keydown')!({ code: 'Space', target: null, altKey: false, preventDefault: () => undefined } as never);
    const before = controller.viewport();
    fire('pointerdown', { clientX: 100, clientY: 100, ...press });
    fire('pointermove', { clientX: 130, clientY: 90 });
    fire('pointerup', {});
    expect(controller.viewport()).toEqual({ ...before, panX: before.panX + 30, panY: before.panY - 10 });
    expect(calls).toEqual(['reset']);
    controller.destroy();
  });

  it('a second finger starts a pinch that zooms about the midpoint and keeps the release from the tool', () => {
    const { canvas, fire } = fakeCanvas();
    const controller = new CanvasController(canvas);
    const { tool, calls } = recordingTool();
    controller.setTool(tool);
    fire('pointerdown', { pointerId: 1, clientX: 100, clientY: 100 });
    fire('pointerdown', { pointerId: 2, clientX: 200, clientY: 100 });
    fire('pointermove', { pointerId: 2, clientX: 300, clientY: 100 });
    expect(controller.viewport().zoom).toBeCloseTo(2);
    fire('pointerup', { pointerId: 2 });
    expect(calls).toEqual(['reset', 'down {"x":100,"y":100}']);
    controller.destroy();
  });
});
