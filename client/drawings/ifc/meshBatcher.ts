// Gathers the placed geometries of a model into one batch per colour: a model of thousands of
// elements then draws in a handful of calls, and each triangle remembers its element.
import type { MeshBatch } from './ifcMessages';

/** A typed array that grows by doubling. */
class Growing<T extends Float32Array | Uint32Array> {
  private length = 0;
  constructor(private data: T) {}

  reserve(extra: number): void {
    if (this.length + extra <= this.data.length) return;
    let size = Math.max(1024, this.data.length * 2);
    while (size < this.length + extra) size *= 2;
    const next = new (this.data.constructor as new (n: number) => T)(size);
    next.set(this.data.subarray(0, this.length));
    this.data = next;
  }

  push(value: number): void {
    this.data[this.length++] = value;
  }

  get size(): number {
    return this.length;
  }

  /** The filled part, copied into an array of its own size (it travels to the page). */
  take(): T {
    return this.data.slice(0, this.length) as T;
  }
}

interface Bucket {
  colour: MeshBatch['colour'];
  positions: Growing<Float32Array>;
  normals: Growing<Float32Array>;
  indices: Growing<Uint32Array>;
  elements: Growing<Uint32Array>;
}

export class MeshBatcher {
  private readonly buckets = new Map<string, Bucket>();

  /**
   * Adds one geometry: `vertices` interleaved as x, y, z, nx, ny, nz; `matrix` a column-major 4×4
   * placement. Points are moved by the matrix, normals turned by it (placements carry no shear).
   */
  add(element: number, colour: MeshBatch['colour'], vertices: Float32Array, indices: Uint32Array, matrix: ArrayLike<number>): void {
    const key = colour.map((c) => c.toFixed(3)).join(',');
    let bucket = this.buckets.get(key);
    if (!bucket) {
      bucket = {
        colour,
        positions: new Growing(new Float32Array(0)),
        normals: new Growing(new Float32Array(0)),
        indices: new Growing(new Uint32Array(0)),
        elements: new Growing(new Uint32Array(0)),
      };
      this.buckets.set(key, bucket);
    }
    const m = matrix;
    const count = Math.floor(vertices.length / 6);
    const first = bucket.positions.size / 3;
    bucket.positions.reserve(count * 3);
    bucket.normals.reserve(count * 3);
    for (let v = 0; v < count; v++) {
      const x = vertices[v * 6]!;
      const y = vertices[v * 6 + 1]!;
      const z = vertices[v * 6 + 2]!;
      bucket.positions.push(m[0]! * x + m[4]! * y + m[8]! * z + m[12]!);
      bucket.positions.push(m[1]! * x + m[5]! * y + m[9]! * z + m[13]!);
      bucket.positions.push(m[2]! * x + m[6]! * y + m[10]! * z + m[14]!);
      const nx = vertices[v * 6 + 3]!;
      const ny = vertices[v * 6 + 4]!;
      const nz = vertices[v * 6 + 5]!;
      const tx = m[0]! * nx + m[4]! * ny + m[8]! * nz;
      const ty = m[1]! * nx + m[5]! * ny + m[9]! * nz;
      const tz = m[2]! * nx + m[6]! * ny + m[10]! * nz;
      const length = Math.hypot(tx, ty, tz) || 1;
      bucket.normals.push(tx / length);
      bucket.normals.push(ty / length);
      bucket.normals.push(tz / length);
    }
    const triangles = Math.floor(indices.length / 3);
    bucket.indices.reserve(triangles * 3);
    bucket.elements.reserve(triangles);
    for (let i = 0; i < triangles * 3; i++) bucket.indices.push(first + indices[i]!);
    for (let t = 0; t < triangles; t++) bucket.elements.push(element);
  }

  /** The batches gathered so far; the batcher is empty afterwards. */
  take(): MeshBatch[] {
    const batches = [...this.buckets.values()].map((b) => ({
      colour: b.colour,
      positions: b.positions.take(),
      normals: b.normals.take(),
      indices: b.indices.take(),
      elements: b.elements.take(),
    }));
    this.buckets.clear();
    return batches;
  }
}
