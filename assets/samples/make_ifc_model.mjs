#!/usr/bin/env node
// Writes IFC4 building models as STEP text: a site, a building and its storeys, each storey a
// coloured floor slab with a grid of columns and its outer walls, every element an extruded
// rectangle with its own placement and global id. Everything is written here; nothing is downloaded.
//   node assets/samples/make_ifc_model.mjs        writes assets/samples/site-model.ifc (two storeys)
//   import { ifcModel } from '…/make_ifc_model.mjs'  a model of any size (benchmarks)
import { createHash } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const GUID_CHARS = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$';

/** The 22-character IFC global id of 128 bits taken from a hash of the seed (stable between runs). */
function globalId(seed) {
  let bits = BigInt(`0x${createHash('sha256').update(seed).digest('hex').slice(0, 32)}`);
  const chars = [];
  for (let i = 0; i < 22; i++) {
    chars.push(GUID_CHARS[Number(bits & 63n)]);
    bits >>= 6n;
  }
  return chars.reverse().join('');
}

/** A STEP string: quotes doubled, characters outside ASCII as \X2\ hexadecimal groups. */
function text(value) {
  let out = '';
  for (const ch of value) {
    const code = ch.codePointAt(0);
    if (code === 39) out += "''";
    else if (code === 92) out += '\\\\';
    else if (code < 128) out += ch;
    else out += `\\X2\\${code.toString(16).toUpperCase().padStart(4, '0')}\\X0\\`;
  }
  return `'${out}'`;
}

const real = (n) => (Number.isInteger(n) ? `${n}.` : String(n));

class StepWriter {
  constructor() {
    this.lines = [];
    this.next = 1;
  }
  add(entity) {
    const id = this.next++;
    this.lines.push(`#${id}=${entity};`);
    return `#${id}`;
  }
}

/**
 * An IFC4 model: `storeys` storeys of `columns` × `rows` columns on a `bay` metre grid, each storey
 * with its slab and four outer walls. Returns the STEP text and its element count.
 */
export function ifcModel({ name = 'Sample site', storeys = 2, columns = 3, rows = 2, bay = 6, storeyHeight = 3.5 } = {}) {
  const w = new StepWriter();
  const organisation = w.add("IFCORGANIZATION($,'Veridraft',$,$,$)");
  const person = w.add(`IFCPERSONANDORGANIZATION(${w.add("IFCPERSON($,$,'Veridraft',$,$,$,$,$)")},${organisation},$)`);
  const application = w.add(`IFCAPPLICATION(${organisation},'1.0','Veridraft sample maker','veridraft')`);
  const owner = w.add(`IFCOWNERHISTORY(${person},${application},$,.ADDED.,$,$,$,0)`);
  const units = w.add(
    `IFCUNITASSIGNMENT((${w.add('IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)')},${w.add('IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.)')},${w.add(
      'IFCSIUNIT(*,.VOLUMEUNIT.,$,.CUBIC_METRE.)',
    )},${w.add('IFCSIUNIT(*,.PLANEANGLEUNIT.,$,.RADIAN.)')}))`,
  );
  const origin = w.add('IFCCARTESIANPOINT((0.,0.,0.))');
  const up = w.add('IFCDIRECTION((0.,0.,1.))');
  const east = w.add('IFCDIRECTION((1.,0.,0.))');
  const world = w.add(`IFCAXIS2PLACEMENT3D(${origin},${up},${east})`);
  const context = w.add(`IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,${world},$)`);
  const body = w.add(`IFCGEOMETRICREPRESENTATIONSUBCONTEXT('Body','Model',*,*,*,*,${context},$,.MODEL_VIEW.,$)`);
  const project = w.add(`IFCPROJECT('${globalId(`${name}:project`)}',${owner},${text(name)},$,$,$,$,(${context}),${units})`);
  const siteAt = w.add(`IFCLOCALPLACEMENT($,${world})`);
  const site = w.add(`IFCSITE('${globalId(`${name}:site`)}',${owner},'Site',$,$,${siteAt},$,$,.ELEMENT.,$,$,$,$,$)`);
  const buildingAt = w.add(`IFCLOCALPLACEMENT(${siteAt},${world})`);
  const building = w.add(`IFCBUILDING('${globalId(`${name}:building`)}',${owner},'Building',$,$,${buildingAt},$,$,.ELEMENT.,$,$,$)`);
  w.add(`IFCRELAGGREGATES('${globalId(`${name}:agg1`)}',${owner},$,$,${project},(${site}))`);
  w.add(`IFCRELAGGREGATES('${globalId(`${name}:agg2`)}',${owner},$,$,${site},(${building}))`);

  const profileAt = w.add(`IFCAXIS2PLACEMENT2D(${w.add('IFCCARTESIANPOINT((0.,0.))')},$)`);
  const styleOf = (r, g, b) =>
    w.add(`IFCSURFACESTYLE($,.BOTH.,(${w.add(`IFCSURFACESTYLESHADING(${w.add(`IFCCOLOURRGB($,${r},${g},${b})`)},0.)`)}))`);
  const styles = { slab: styleOf(0.78, 0.78, 0.76), column: styleOf(0.55, 0.6, 0.68), wall: styleOf(0.86, 0.8, 0.68) };
  /** One box body (x by y, extruded z), centred on its placement in plan. */
  const box = (x, y, z, style) => {
    const solid = w.add(`IFCEXTRUDEDAREASOLID(${w.add(`IFCRECTANGLEPROFILEDEF(.AREA.,$,${profileAt},${real(x)},${real(y)})`)},${world},${up},${real(z)})`);
    w.add(`IFCSTYLEDITEM(${solid},(${style}),$)`);
    return w.add(`IFCPRODUCTDEFINITIONSHAPE($,$,(${w.add(`IFCSHAPEREPRESENTATION(${body},'Body','SweptSolid',(${solid}))`)}))`);
  };
  const width = (columns - 1) * bay;
  const depth = (rows - 1) * bay;
  // Shapes are shared between elements of one kind; every element has its own placement.
  const shapes = {
    slab: box(width + 1, depth + 1, 0.25, styles.slab),
    column: box(0.5, 0.5, storeyHeight - 0.25, styles.column),
    wallX: box(width, 0.2, storeyHeight - 0.25, styles.wall),
    wallY: box(0.2, depth, storeyHeight - 0.25, styles.wall),
  };
  let elements = 0;
  const storeyIds = [];
  for (let s = 0; s < storeys; s++) {
    const z = s * storeyHeight;
    const storeyAt = w.add(`IFCLOCALPLACEMENT(${buildingAt},${w.add(`IFCAXIS2PLACEMENT3D(${w.add(`IFCCARTESIANPOINT((0.,0.,${real(z)}))`)},$,$)`)})`);
    const storey = w.add(`IFCBUILDINGSTOREY('${globalId(`${name}:storey${s}`)}',${owner},${text(`${s + 1}F`)},$,$,${storeyAt},$,$,.ELEMENT.,${real(z)})`);
    storeyIds.push(storey);
    const contained = [];
    const place = (x, y, zz) => w.add(`IFCLOCALPLACEMENT(${storeyAt},${w.add(`IFCAXIS2PLACEMENT3D(${w.add(`IFCCARTESIANPOINT((${real(x)},${real(y)},${real(zz)}))`)},$,$)`)})`);
    const element = (kind, label, at, shape, type) => {
      elements += 1;
      contained.push(w.add(`${kind}('${globalId(`${name}:${s}:${label}`)}',${owner},${text(label)},$,$,${at},${shape},$,${type})`));
    };
    element('IFCSLAB', `S${s + 1}`, place(width / 2, depth / 2, 0), shapes.slab, '.FLOOR.');
    for (let c = 0; c < columns; c++)
      for (let r = 0; r < rows; r++) element('IFCCOLUMN', `C${s + 1}-${c + 1}-${r + 1}`, place(c * bay, r * bay, 0.25), shapes.column, '.COLUMN.');
    if (rows > 1 && columns > 1) {
      element('IFCWALL', `W${s + 1}-S`, place(width / 2, 0, 0.25), shapes.wallX, '.STANDARD.');
      element('IFCWALL', `W${s + 1}-N`, place(width / 2, depth, 0.25), shapes.wallX, '.STANDARD.');
      element('IFCWALL', `W${s + 1}-W`, place(0, depth / 2, 0.25), shapes.wallY, '.STANDARD.');
      element('IFCWALL', `W${s + 1}-E`, place(width, depth / 2, 0.25), shapes.wallY, '.STANDARD.');
    }
    w.add(`IFCRELCONTAINEDINSPATIALSTRUCTURE('${globalId(`${name}:contains${s}`)}',${owner},$,$,(${contained.join(',')}),${storey})`);
  }
  w.add(`IFCRELAGGREGATES('${globalId(`${name}:agg3`)}',${owner},$,$,${building},(${storeyIds.join(',')}))`);

  const step = [
    'ISO-10303-21;',
    'HEADER;',
    "FILE_DESCRIPTION(('ViewDefinition [DesignTransferView]'),'2;1');",
    `FILE_NAME(${text(`${name}.ifc`)},'2026-01-01T00:00:00',('Veridraft'),('Veridraft'),'','make_ifc_model.mjs','');`,
    "FILE_SCHEMA(('IFC4'));",
    'ENDSEC;',
    'DATA;',
    ...w.lines,
    'ENDSEC;',
    'END-ISO-10303-21;',
    '',
  ].join('\n');
  return { step, elements };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { step, elements } = ifcModel({ name: '샘플 현장 골조' });
  writeFileSync(fileURLToPath(new URL('./site-model.ifc', import.meta.url)), step);
  console.log(`site-model.ifc: ${elements} elements`);
}
