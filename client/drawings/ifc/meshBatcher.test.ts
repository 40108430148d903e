import { describe, expect, it } from 'vitest';
import { MeshBatcher } from './meshBatcher';

// One triangle: positions with +z normals, interleaved as the IFC library gives them.
const triangle = new Float32Array([0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1]);
const indices = new Uint32Array([0, 1, 2]);
const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
// A quarter turn about x (y goes to z, z to −y) and a move by (10, 0, 0), column-major.
const turned = [1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 10, 0, 0, 1];

describe('mesh batches', () => {
  it('places geometry by its matrix, one batch per colour, every triangle naming its element', () => {
    const batcher = new MeshBatcher();
    batcher.add(7, [1, 0, 0, 1], triangle, indices, identity);
    batcher.add(8, [0, 0, 1, 1], triangle, indices, identity);
    batcher.add(9, [1, 0, 0, 1], triangle, indices, turned);
    const [red, blue] = batcher.take();
    expect(red!.elements).toEqual(new Uint32Array([7, 9]));
    expect(blue!.elements).toEqual(new Uint32Array([8]));
    // The second element's indices follow its own vertices.
    expect(red!.indices).toEqual(new Uint32Array([0, 1, 2, 3, 4, 5]));
    expect(Array.from(red!.positions.slice(9))).toEqual([10, 0, 0, 11, 0, 0, 10, 0, 1]);
    expect(Array.from(red!.normals.slice(9, 12))).toEqual([0, -1, 0]);
    expect(batcher.take()).toEqual([]);
  });
});
