import { describe, expect, it } from 'vitest';
import { changeOf, coordinateOf, type SettingsForm } from './projectSettingsForm';

const saved: SettingsForm = { name: '세종 현장', site: '세종', code: 'SJ-1', client: '', lat: '36.48', lng: '' };

describe('project settings form', () => {
  it.each([
    ['', null],
    ['  ', null],
    ['36.5', 36.5],
    [' -127 ', -127],
    ['북위 36', null],
    ['1e400', null],
  ])('coordinate %j is stored as %j', (text, value) => {
    expect(coordinateOf(text)).toBe(value);
  });

  it('sends only what changed, trimmed, with unreadable coordinates as null', () => {
    expect(changeOf(saved, { ...saved })).toEqual({});
    expect(changeOf(saved, { ...saved, name: ' 세종 현장 ', lat: '36.480' })).toEqual({});
    expect(changeOf(saved, { ...saved, code: ' SJ-2 ', lat: 'x', lng: '127.25' })).toEqual({ code: 'SJ-2', lat: null, lng: 127.25 });
  });
});
