import { describe, expect, it } from 'vitest';
import { SelectTool, resizeBox } from './selectTool';
import { fakeContext, pointer } from './fakeToolContext';
import { box, markup } from '../kernels/testAnnotations';

const filled = { fillColor: 'rgba(0,0,0,0.2)' };

function click(tool: SelectTool, context: ReturnType<typeof fakeContext>, x: number, y: number, shiftKey = false) {
  tool.onPointerDown(pointer(x, y, { shiftKey }), context);
  tool.onPointerUp(pointer(x, y, { shiftKey }), context);
}

describe('select tool', () => {
  it('walks through three stacked markups and back to the top', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    context.annotations.push(...['a', 'b', 'c'].map((id) => markup('rect', 'rect', box(0, 0, 100, 100), { id, style: filled })));
    const tool = new SelectTool();
    const seen: string[] = [];
    for (let i = 0; i < 4; i++) {
      click(tool, context, 50 + i, 50);
      seen.push(...context.selected);
    }
    expect(seen).toEqual(['c', 'b', 'a', 'c']);
  });

  it('drags the selection as one move by the screen offset ÷ zoom', () => {
    const context = fakeContext({ zoom: 2, panX: 0, panY: 0 });
    context.annotations.push(markup('rect', 'rect', box(0, 0, 50, 50), { id: 'r', style: filled }));
    const tool = new SelectTool();
    tool.onPointerDown(pointer(50, 50), context);
    tool.onPointerMove(pointer(70, 90), context);
    tool.onPointerUp(pointer(70, 90), context);
    expect(context.moves).toEqual([{ ids: ['r'], dx: 10, dy: 20 }]);
  });

  it('marquee: a short drag clears, a real one selects overlapping boxes, Shift adds', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    context.annotations.push(markup('rect', 'rect', box(0, 0, 10, 10), { id: 'near' }), markup('rect', 'rect', box(500, 500, 10, 10), { id: 'far' }));
    const tool = new SelectTool();
    context.selected.add('far');
    tool.onPointerDown(pointer(200, 200), context);
    tool.onPointerUp(pointer(202, 201), context);
    expect([...context.selected]).toEqual([]);
    tool.onPointerDown(pointer(200, 200), context);
    tool.onPointerMove(pointer(5, 5), context);
    tool.onPointerUp(pointer(5, 5), context);
    expect([...context.selected]).toEqual(['near']);
  });

  it('Shift-click toggles the hit in the selection', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    context.annotations.push(markup('rect', 'rect', box(0, 0, 10, 10), { id: 'a' }), markup('rect', 'rect', box(100, 0, 10, 10), { id: 'b' }));
    const tool = new SelectTool();
    click(tool, context, 0, 5);
    click(tool, context, 100, 5, true);
    expect([...context.selected].sort()).toEqual(['a', 'b']);
    click(tool, context, 0, 5, true);
    expect([...context.selected]).toEqual(['b']);
  });

  it('drags a selected callout tip and resizes its box, refusing a box under 12 units', () => {
    const context = fakeContext({ zoom: 1, panX: 0, panY: 0 });
    context.annotations.push(
      markup(
        'callout',
        'polygon',
        [
          { x: 10, y: 10 },
          { x: 100, y: 100 },
          { x: 200, y: 150 },
        ],
        { id: 'c' },
      ),
    );
    context.selected.add('c');
    const tool = new SelectTool();
    tool.onPointerDown(pointer(12, 11), context);
    tool.onPointerUp(pointer(40, 30), context);
    expect(context.tips).toEqual([{ id: 'c', tip: { x: 40, y: 30 } }]);
    tool.onPointerDown(pointer(200, 150), context);
    tool.onPointerUp(pointer(250, 160), context);
    expect(context.boxes).toEqual([{ id: 'c', topLeft: { x: 100, y: 100 }, bottomRight: { x: 250, y: 160 } }]);
    expect(resizeBox({ x: 100, y: 100, width: 100, height: 50 }, 'mr', { x: 111, y: 0 })).toBeNull();
  });
});
