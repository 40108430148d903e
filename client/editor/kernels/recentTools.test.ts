import { describe, expect, it } from 'vitest';
import { recentToolAt, withRecentTool } from './recentTools';

describe('recent tools', () => {
  it.each<[string, string[], string, string[]]>([
    ['a first tool', [], 'rect', ['rect']],
    ['a new tool goes first', ['rect', 'oval'], 'text', ['text', 'rect', 'oval']],
    ['a used one moves to the front', ['rect', 'oval', 'text'], 'oval', ['oval', 'rect', 'text']],
    ['the ninth distinct tool pushes the oldest out', ['1', '2', '3', '4', '5', '6', '7', '8'], '9', ['9', '1', '2', '3', '4', '5', '6', '7']],
  ])('%s', (_case, recent, used, expected) => expect(withRecentTool(recent, used)).toEqual(expected));

  it('key n arms entry n, and nothing past the end', () => {
    expect([recentToolAt(['rect', 'oval'], 1), recentToolAt(['rect', 'oval'], 2), recentToolAt(['rect', 'oval'], 3)]).toEqual(['rect', 'oval', null]);
  });
});
