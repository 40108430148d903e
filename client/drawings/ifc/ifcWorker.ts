// The background worker of the IFC viewer: opens one model with the IFC library (WebAssembly from
// our own bundle, handed over by the page), gives the page its geometry in colour batches and
// answers the global id of an element.
import webIfcWasmUrl from 'web-ifc/web-ifc.wasm?url';
import { IfcAPI } from 'web-ifc';
import type { IfcReply, IfcRequest, MeshBatch } from './ifcMessages';
import { MeshBatcher } from './meshBatcher';

const api = new IfcAPI();
let ready: Promise<void> | null = null;
let model: number | null = null;

/**
 * Starts the IFC library on the module's bytes. A worker of the desktop program cannot fetch from
 * the program's own scheme, so the page fetches the module and the library's one request for it is
 * answered here.
 */
function start(wasm: ArrayBuffer): Promise<void> {
  ready ??= (() => {
    const fetchOnline = self.fetch.bind(self);
    self.fetch = (input, init) =>
      String(input instanceof Request ? input.url : input) === moduleUrl()
        ? Promise.resolve(new Response(wasm, { headers: { 'Content-Type': 'application/wasm' } }))
        : fetchOnline(input, init);
    // Single-threaded: the threaded build needs cross-origin isolation, which the page does not have.
    return api.Init((path) => (path.endsWith('.wasm') ? moduleUrl() : path), true);
  })();
  return ready;
}

const moduleUrl = () => new URL(webIfcWasmUrl, self.location.href).href;

function open(bytes: ArrayBuffer): { batches: MeshBatch[]; elements: number } {
  if (model !== null) api.CloseModel(model);
  // Coordinates stay where the model puts them: pins are stored in them.
  model = api.OpenModel(new Uint8Array(bytes), { COORDINATE_TO_ORIGIN: false });
  if (model < 0) throw new Error('the IFC file could not be read');
  const id = model;
  const batcher = new MeshBatcher();
  let elements = 0;
  api.StreamAllMeshes(id, (mesh) => {
    elements += 1;
    const placed = mesh.geometries;
    for (let i = 0; i < placed.size(); i++) {
      const g = placed.get(i);
      const geometry = api.GetGeometry(id, g.geometryExpressID);
      const vertices = api.GetVertexArray(geometry.GetVertexData(), geometry.GetVertexDataSize());
      const indices = api.GetIndexArray(geometry.GetIndexData(), geometry.GetIndexDataSize());
      batcher.add(mesh.expressID, [g.color.x, g.color.y, g.color.z, g.color.w], vertices, indices, g.flatTransformation);
      geometry.delete();
    }
  });
  return { batches: batcher.take(), elements };
}

function globalId(localId: number): string | null {
  if (model === null) return null;
  const found = api.GetGuidFromExpressId(model, localId);
  return typeof found === 'string' && found.length > 0 ? found : null;
}

const post = (reply: IfcReply, transfer: Transferable[] = []) => self.postMessage(reply, { transfer });

self.onmessage = async (event: MessageEvent<IfcRequest>) => {
  const request = event.data;
  try {
    if (request.kind === 'start') {
      await start(request.wasm);
      post({ id: request.id, ok: true, kind: 'start' });
    } else if (!ready) {
      throw new Error('the IFC library was not started');
    } else if (request.kind === 'open') {
      await ready;
      const { batches, elements } = open(request.bytes);
      const transfer = batches.flatMap((b) => [b.positions.buffer, b.normals.buffer, b.indices.buffer, b.elements.buffer]);
      post({ id: request.id, ok: true, kind: 'open', batches, elements }, transfer);
    } else {
      await ready;
      post({ id: request.id, ok: true, kind: 'globalId', globalId: globalId(request.localId) });
    }
  } catch (error) {
    post({ id: request.id, ok: false, error: error instanceof Error ? error.message : String(error) });
  }
};
