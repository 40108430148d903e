// Messages between the IFC viewer and its background worker, which runs the IFC library.

/**
 * The model's triangles of one colour, already placed in the scene's frame (y up). `elements`
 * holds the element (local id) of each triangle, so a ray's face index names what it hit.
 */
export interface MeshBatch {
  colour: [r: number, g: number, b: number, a: number];
  positions: Float32Array;
  normals: Float32Array;
  indices: Uint32Array;
  elements: Uint32Array;
}

export type IfcRequest =
  { id: number; kind: 'start'; wasm: ArrayBuffer } | { id: number; kind: 'open'; bytes: ArrayBuffer } | { id: number; kind: 'globalId'; localId: number };

export type IfcReply =
  | { id: number; ok: true; kind: 'start' }
  | { id: number; ok: true; kind: 'open'; batches: MeshBatch[]; elements: number }
  | { id: number; ok: true; kind: 'globalId'; globalId: string | null }
  | { id: number; ok: false; error: string };
