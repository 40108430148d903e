// The IFC viewer's 3D engine: a WebGL scene with a perspective camera under orbit controls, the
// model's geometry from the IFC worker, a raycaster that names the element under a point, and a
// layer of screen elements kept over 3D points. Frames are drawn on demand (a camera change, a
// resize, a flight), never in an idle loop.
import {
  AmbientLight,
  Box3,
  BufferAttribute,
  BufferGeometry,
  Color,
  DirectionalLight,
  DoubleSide,
  Mesh,
  MeshLambertMaterial,
  PerspectiveCamera,
  Raycaster,
  Scene,
  Sphere,
  Vector2,
  Vector3,
  WebGLRenderer,
} from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import type { MeshBatch } from './ifcMessages';
import { IfcWorkerClient } from './ifcWorkerClient';
import type { CameraState, ModelHit, Vec3 } from './pin3d';

/** How long a flight to a stored viewpoint takes. */
export const FLIGHT_MS = 600;
const FIELD_OF_VIEW = 45;

interface Marker {
  element: HTMLElement;
  world: Vector3;
}

interface ModelMesh {
  mesh: Mesh;
  elements: Uint32Array;
}

const vec = (v: Vector3): Vec3 => ({ x: v.x, y: v.y, z: v.z });

export class IfcScene {
  private readonly renderer: WebGLRenderer;
  private readonly scene = new Scene();
  private readonly camera = new PerspectiveCamera(FIELD_OF_VIEW, 1, 0.05, 10_000);
  private readonly controls: OrbitControls;
  private readonly raycaster = new Raycaster();
  private readonly worker = new IfcWorkerClient();
  private readonly markers = new Map<string, Marker>();
  private readonly meshes: ModelMesh[] = [];
  private readonly resize: ResizeObserver;
  private modelId = '';
  private frameRequested = 0;
  private flight = 0;
  private disposed = false;

  /** `background` is a CSS colour (the model view's token). Throws when WebGL is unavailable. */
  constructor(
    private readonly host: HTMLElement,
    background: string,
  ) {
    this.renderer = new WebGLRenderer({ antialias: true });
    this.renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
    this.renderer.domElement.dataset.testid = 'model-canvas';
    host.prepend(this.renderer.domElement);
    this.scene.background = new Color(background);
    this.scene.add(new AmbientLight(undefined, 1.6));
    const sun = new DirectionalLight(undefined, 1.4);
    sun.position.set(0.6, 1, 0.4);
    this.scene.add(sun);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.addEventListener('change', () => this.requestFrame());
    this.resize = new ResizeObserver(() => this.fitSize());
    this.resize.observe(host);
    this.fitSize();
  }

  /** Opens the model in the worker and shows it, fitted; the number of elements with geometry. */
  async load(bytes: ArrayBuffer, modelId: string): Promise<number> {
    const { batches, elements } = await this.worker.open(bytes);
    if (this.disposed) return elements;
    this.modelId = modelId;
    for (const batch of batches) this.addBatch(batch);
    this.fitCamera();
    return elements;
  }

  /** The model surface under a client point, or null when the ray misses the model. */
  pick(clientX: number, clientY: number): ModelHit | null {
    const rect = this.renderer.domElement.getBoundingClientRect();
    if (rect.width === 0 || rect.height === 0) return null;
    const ndc = new Vector2(((clientX - rect.left) / rect.width) * 2 - 1, -((clientY - rect.top) / rect.height) * 2 + 1);
    this.raycaster.setFromCamera(ndc, this.camera);
    const [hit] = this.raycaster.intersectObjects(
      this.meshes.map((m) => m.mesh),
      false,
    );
    if (!hit) return null;
    const owner = this.meshes.find((m) => m.mesh === hit.object);
    const found: ModelHit = { world: vec(hit.point), modelId: this.modelId };
    const localId = hit.faceIndex != null ? owner?.elements[hit.faceIndex] : undefined;
    if (localId !== undefined) found.localId = localId;
    // Geometry is stored in scene coordinates, so the face normal needs no transform.
    if (hit.face) found.normal = vec(hit.face.normal.clone().normalize());
    return found;
  }

  /** The global id of an element of the model, or null when it cannot be resolved. */
  globalId(localId: number): Promise<string | null> {
    return this.worker.globalId(localId);
  }

  camera3d(): CameraState {
    return {
      perspective: true,
      position: vec(this.camera.position),
      target: vec(this.controls.target),
      up: vec(this.camera.up),
      fov: this.camera.fov,
    };
  }

  /** Flies the camera to a position looking at a target (animated, eased). */
  flyTo(position: Vec3, target: Vec3, ms: number = FLIGHT_MS): void {
    cancelAnimationFrame(this.flight);
    const fromPosition = this.camera.position.clone();
    const fromTarget = this.controls.target.clone();
    const toPosition = new Vector3(position.x, position.y, position.z);
    const toTarget = new Vector3(target.x, target.y, target.z);
    const start = performance.now();
    const step = (now: number) => {
      if (this.disposed) return;
      const t = Math.min(1, (now - start) / ms);
      const eased = t < 0.5 ? 2 * t * t : 1 - (-2 * t + 2) ** 2 / 2;
      this.camera.position.lerpVectors(fromPosition, toPosition, eased);
      this.controls.target.lerpVectors(fromTarget, toTarget, eased);
      this.controls.update();
      this.draw();
      if (t < 1) this.flight = requestAnimationFrame(step);
    };
    this.flight = requestAnimationFrame(step);
  }

  /** Keeps a screen element over a 3D point (null removes it). */
  setMarker(id: string, element: HTMLElement | null, world?: Vec3): void {
    if (!element || !world) this.markers.delete(id);
    else this.markers.set(id, { element, world: new Vector3(world.x, world.y, world.z) });
    this.requestFrame();
  }

  /** Frees the GPU memory, stops the worker and removes the canvas; the scene is unusable after. */
  dispose(): void {
    this.disposed = true;
    cancelAnimationFrame(this.frameRequested);
    cancelAnimationFrame(this.flight);
    this.resize.disconnect();
    this.controls.dispose();
    for (const { mesh } of this.meshes) {
      mesh.geometry.dispose();
      (mesh.material as MeshLambertMaterial).dispose();
    }
    this.meshes.length = 0;
    this.markers.clear();
    this.renderer.dispose();
    this.renderer.forceContextLoss();
    this.renderer.domElement.remove();
    this.worker.terminate();
  }

  private addBatch(batch: MeshBatch): void {
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new BufferAttribute(batch.positions, 3));
    geometry.setAttribute('normal', new BufferAttribute(batch.normals, 3));
    geometry.setIndex(new BufferAttribute(batch.indices, 1));
    geometry.computeBoundingBox();
    geometry.computeBoundingSphere();
    const [r, g, b, a] = batch.colour;
    const material = new MeshLambertMaterial({ color: new Color(r, g, b), transparent: a < 1, opacity: a, side: DoubleSide });
    const mesh = new Mesh(geometry, material);
    this.scene.add(mesh);
    this.meshes.push({ mesh, elements: batch.elements });
  }

  /** Looks at the whole model from above one corner. */
  private fitCamera(): void {
    const box = new Box3();
    for (const { mesh } of this.meshes) box.expandByObject(mesh);
    const sphere = box.isEmpty() ? new Sphere(new Vector3(), 10) : box.getBoundingSphere(new Sphere());
    const radius = Math.max(sphere.radius, 1);
    const distance = radius / Math.sin(((this.camera.fov / 2) * Math.PI) / 180);
    const direction = new Vector3(1, 0.8, 1).normalize();
    this.camera.position.copy(sphere.center).addScaledVector(direction, distance);
    this.camera.near = Math.max(0.01, distance / 1000);
    this.camera.far = distance * 20;
    this.camera.updateProjectionMatrix();
    this.controls.target.copy(sphere.center);
    this.controls.update();
    this.requestFrame();
  }

  private fitSize(): void {
    const width = Math.max(1, this.host.clientWidth);
    const height = Math.max(1, this.host.clientHeight);
    this.renderer.setSize(width, height);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    this.requestFrame();
  }

  private requestFrame(): void {
    if (this.frameRequested || this.disposed) return;
    this.frameRequested = requestAnimationFrame(() => {
      this.frameRequested = 0;
      this.draw();
    });
  }

  private draw(): void {
    if (this.disposed) return;
    const started = performance.now();
    this.renderer.render(this.scene, this.camera);
    this.placeMarkers();
    // Read by the benchmarks and tests: how long the last frame took and how many were drawn.
    this.host.dataset.frameMs = (performance.now() - started).toFixed(2);
    this.host.dataset.frames = String(Number(this.host.dataset.frames ?? 0) + 1);
  }

  private placeMarkers(): void {
    const width = this.host.clientWidth;
    const height = this.host.clientHeight;
    const projected = new Vector3();
    for (const { element, world } of this.markers.values()) {
      projected.copy(world).project(this.camera);
      const visible = projected.z > -1 && projected.z < 1 && Math.abs(projected.x) <= 1.05 && Math.abs(projected.y) <= 1.05;
      element.hidden = !visible;
      if (visible) element.style.transform = `translate(${((projected.x + 1) / 2) * width}px, ${((1 - projected.y) / 2) * height}px)`;
    }
  }
}
