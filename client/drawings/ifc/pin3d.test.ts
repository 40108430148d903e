import { describe, expect, it } from 'vitest';
import type { Annotation } from '../../editor/annotations/annotation';
import { markerPoint, newPin3d, storedViewpoint, viewpointOf, viewpointTarget } from './pin3d';

const camera = { perspective: true, position: { x: 10, y: 10, z: 10 }, target: { x: 10, y: 10, z: 0 }, up: { x: 0, y: 1, z: 0 }, fov: 45 };

describe('3D pin annotations', () => {
  it('carries exactly the stored fields of a pin, its element id null when unresolved', () => {
    const at = new Date('2026-03-01T09:00:00Z');
    const hit = { world: { x: 1, y: 2, z: 3 }, modelId: 'sheet-s1', localId: 42, normal: { x: 0, y: 1, z: 0 } };
    const pin = newPin3d(hit, null, viewpointOf(camera), '메모', at);
    expect(pin).toMatchObject({
      type: 'pin3d',
      source: 'user',
      status: 'active',
      pageIndex: 0,
      geometry: { type: 'point', points: [] },
      style: {},
      label: '메모',
      anchorSpace: '3d',
      createdAt: at.toISOString(),
      updatedAt: at.toISOString(),
    });
    expect(pin.anchor3d).toEqual({
      ifcGuid: null,
      modelId: 'sheet-s1',
      world: { x: 1, y: 2, z: 3 },
      localId: 42,
      normal: { x: 0, y: 1, z: 0 },
      viewpoint: { projection: 'Perspective', position: { x: 10, y: 10, z: 10 }, direction: { x: 0, y: 0, z: -1 }, up: { x: 0, y: 1, z: 0 }, fov: 45 },
    });
    // A hit without an element or normal stores neither key.
    const bare = newPin3d({ world: { x: 0, y: 0, z: 0 }, modelId: 'm' }, 'g', viewpointOf({ ...camera, perspective: false }), 'Note');
    expect(Object.keys(bare.anchor3d).sort()).toEqual(['ifcGuid', 'modelId', 'viewpoint', 'world']);
    expect(bare.anchor3d.viewpoint).not.toHaveProperty('fov');
    expect(bare.anchor3d.viewpoint.projection).toBe('Orthographic');
  });

  it('flies to the stored position, looking one unit along the stored direction', () => {
    const pin = newPin3d({ world: { x: 0, y: 0, z: 0 }, modelId: 'm' }, null, viewpointOf(camera), 'Note');
    const stored = JSON.parse(JSON.stringify(pin)) as Annotation;
    expect(viewpointTarget(storedViewpoint(stored)!)).toEqual({ position: { x: 10, y: 10, z: 10 }, target: { x: 10, y: 10, z: 9 } });
  });

  it.each([
    ['a numeric world point', { anchorSpace: '3d', anchor3d: { world: { x: 1, y: 2, z: 3 } } }, { x: 1, y: 2, z: 3 }],
    ['a world point given as text', { anchorSpace: '3d', anchor3d: { world: { x: '1', y: 2, z: 3 } } }, null],
    ['no anchor', { anchorSpace: '3d' }, null],
    ['a page pin', { anchorSpace: 'page', anchor3d: { world: { x: 1, y: 2, z: 3 } } }, null],
  ])('a pin with %s gets a marker only when its point is numeric', (_, fields, expected) => {
    const record = { id: 'a', type: 'pin3d', ...fields } as unknown as Annotation;
    expect(markerPoint(record)).toEqual(expected);
  });
});
