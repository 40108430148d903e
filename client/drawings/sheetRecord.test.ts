import { describe, expect, it } from 'vitest';
import { addFiles } from './fileChoice';
import { baseNameOf, fileTypeOf, toSheetRecord, updateChainKeyOf } from './sheetRecord';
import { uploadFailureMessage, uploadPercent } from './uploadTransport';
import { uploadStatusText } from './useUploadRun';

describe('file types and names', () => {
  it.each([
    ['tower.IFC', '', 'ifc'],
    ['plan.bin', 'image/vnd.dxf', 'dxf'],
    ['plan.DXF', '', 'dxf'],
    ['photo.jpeg', '', 'jpg'],
    ['noext', 'image/png', 'png'],
    ['scan.webp', '', 'webp'],
    ['A-101.pdf', 'application/pdf', 'pdf'],
    ['unknown.xyz', 'text/plain', 'pdf'],
    // The side formats win over an image MIME a browser may guess.
    ['model.ifc', 'image/png', 'ifc'],
  ])('%s (%s) is stored as %s', (name, mime, type) => {
    expect(fileTypeOf(name, mime)).toBe(type);
  });

  it('strips drawing and image extensions from the name, only ".pdf" from an update chain key', () => {
    expect(baseNameOf('A-101.PNG')).toBe('A-101');
    expect(baseNameOf('site.photo.JPEG')).toBe('site.photo');
    expect(baseNameOf('tower.ifc')).toBe('tower.ifc');
    expect(updateChainKeyOf('A-101.PNG')).toBe('A-101.PNG');
    expect(updateChainKeyOf('A-101.Pdf')).toBe('A-101');
  });
});

describe('sheet records', () => {
  it('fills the defaults of a bare row', () => {
    expect(toSheetRecord({ id: 's1', project_id: 'p1', name: 'A-101' })).toMatchObject({
      code: '',
      scale: '1:100',
      set: '미분류',
      markups: 0,
      opensEditor: false,
      scanStatus: 'clean',
      pageCount: 1,
      fileType: 'pdf',
      isCurrent: true,
      versionNo: 1,
      calibration: {},
    });
    expect(toSheetRecord({ id: 's1', project_id: 'p1', name: 'x', file_type: 'exe', storage_path: 'p1/s1__v1.pdf' })).toMatchObject({
      fileType: 'pdf',
      opensEditor: true,
    });
  });
});

describe('upload progress and messages', () => {
  it('holds the percentage at 99 until the request completes and reports nothing without a total', () => {
    expect(uploadPercent(50, 200)).toBe(25);
    expect(uploadPercent(200, 200)).toBe(99);
    expect(uploadPercent(10, 0)).toBeNull();
  });

  it('shows the file counter only for several files', () => {
    expect(uploadStatusText('A.pdf', 0, 1, 40)).toBe('A.pdf 업로드 중… 40%');
    expect(uploadStatusText('B.pdf', 1, 3, 99)).toBe('B.pdf (2/3) 업로드 중… 99%');
  });

  it.each([
    [415, '{"message":"type does not match","error":"x"}', 'type does not match'],
    [403, '{"error":"denied"}', 'denied'],
    [502, '<html>bad gateway</html>', '업로드 실패 (HTTP 502)'],
  ])('a refused upload (%i) reports %s', (status, body, message) => {
    expect(uploadFailureMessage(status, body)).toBe(message);
  });

  it('keeps accepted files once by name and size', () => {
    const file = (name: string, size: number, type = '') => ({ name, size, type });
    const added = [file('A.pdf', 10), file('A.pdf', 11), file('notes.txt', 5, 'text/plain'), file('m.IFC', 3), file('x', 4, 'image/webp')];
    const chosen = addFiles([file('A.pdf', 10)], added);
    expect(chosen.map((f) => `${f.name}:${f.size}`)).toEqual(['A.pdf:10', 'A.pdf:11', 'm.IFC:3', 'x:4']);
  });
});
