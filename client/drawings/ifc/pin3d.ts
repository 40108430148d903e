// 3D pins of an IFC model: annotations anchored to a picked model surface, remembering the camera
// viewpoint they were placed from. Plain values in, plain values out.
import type { Annotation } from '../../editor/annotations/annotation';
import { createAnnotation } from '../../editor/annotations/newAnnotation';

export interface Vec3 {
  x: number;
  y: number;
  z: number;
}

export interface Viewpoint {
  projection: 'Perspective' | 'Orthographic';
  position: Vec3;
  /** Unit vector from the camera position towards the orbit target. */
  direction: Vec3;
  up: Vec3;
  /** Vertical field of view in degrees; perspective cameras only. */
  fov?: number;
}

export interface Anchor3d {
  ifcGuid: string | null;
  modelId: string;
  world: Vec3;
  localId?: number;
  normal?: Vec3;
  viewpoint: Viewpoint;
  worldPoints?: Vec3[];
}

export type Pin3d = Annotation & { type: 'pin3d'; anchorSpace: '3d'; anchor3d: Anchor3d };

/** What a ray from the camera hit on the model. */
export interface ModelHit {
  world: Vec3;
  modelId: string;
  localId?: number;
  normal?: Vec3;
}

/** The camera as the orbit controls hold it. */
export interface CameraState {
  perspective: boolean;
  position: Vec3;
  target: Vec3;
  up: Vec3;
  fov?: number;
}

/** The model id a sheet's model is loaded under. */
export const modelIdOf = (sheetId: string) => `sheet-${sheetId}`;

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

function readVec3(value: unknown): Vec3 | null {
  if (typeof value !== 'object' || value === null) return null;
  const { x, y, z } = value as Record<string, unknown>;
  return isFiniteNumber(x) && isFiniteNumber(y) && isFiniteNumber(z) ? { x, y, z } : null;
}

export function isPin3d(a: Annotation): a is Pin3d {
  return a.anchorSpace === '3d';
}

/** Where a pin's marker stands: its world point when that point is numeric, else no marker. */
export function markerPoint(a: Annotation): Vec3 | null {
  if (!isPin3d(a)) return null;
  const anchor = a.anchor3d as unknown;
  return typeof anchor === 'object' && anchor !== null ? readVec3((anchor as Record<string, unknown>).world) : null;
}

/** The viewpoint of a camera: direction normalised from position to target; fov for perspective only. */
export function viewpointOf(camera: CameraState): Viewpoint {
  const d = { x: camera.target.x - camera.position.x, y: camera.target.y - camera.position.y, z: camera.target.z - camera.position.z };
  const length = Math.hypot(d.x, d.y, d.z);
  // A camera sitting on its target looks down the default view axis.
  const direction = length > 0 ? { x: d.x / length, y: d.y / length, z: d.z / length } : { x: 0, y: 0, z: -1 };
  const viewpoint: Viewpoint = {
    projection: camera.perspective ? 'Perspective' : 'Orthographic',
    position: { ...camera.position },
    direction,
    up: { ...camera.up },
  };
  if (camera.perspective && camera.fov !== undefined) viewpoint.fov = camera.fov;
  return viewpoint;
}

/** The camera a stored viewpoint flies to: its position, looking at position + direction. */
export function viewpointTarget(viewpoint: Viewpoint): { position: Vec3; target: Vec3 } {
  const { position: p, direction: d } = viewpoint;
  return { position: { ...p }, target: { x: p.x + d.x, y: p.y + d.y, z: p.z + d.z } };
}

/** The readable viewpoint of a stored pin, or null when it is missing or malformed. */
export function storedViewpoint(pin: Annotation): Viewpoint | null {
  if (!isPin3d(pin)) return null;
  const v = (pin.anchor3d as unknown as Record<string, unknown> | null)?.viewpoint as Record<string, unknown> | undefined;
  const position = readVec3(v?.position);
  const direction = readVec3(v?.direction);
  const up = readVec3(v?.up) ?? { x: 0, y: 1, z: 0 };
  if (!v || !position || !direction) return null;
  const viewpoint: Viewpoint = { projection: v.projection === 'Orthographic' ? 'Orthographic' : 'Perspective', position, direction, up };
  if (isFiniteNumber(v.fov)) viewpoint.fov = v.fov;
  return viewpoint;
}

/** A new 3D pin at a hit, placed from a viewpoint; `ifcGuid` null when the element's id is unknown. */
export function newPin3d(hit: ModelHit, ifcGuid: string | null, viewpoint: Viewpoint, label: string, now: Date = new Date()): Pin3d {
  const anchor3d: Anchor3d = { ifcGuid, modelId: hit.modelId, world: { ...hit.world }, viewpoint };
  if (hit.localId !== undefined) anchor3d.localId = hit.localId;
  if (hit.normal) anchor3d.normal = { ...hit.normal };
  return createAnnotation(
    {
      type: 'pin3d',
      source: 'user',
      status: 'active',
      pageIndex: 0,
      geometry: { type: 'point', points: [] },
      style: {},
      label,
      anchorSpace: '3d',
      anchor3d,
    },
    now,
  ) as Pin3d;
}
