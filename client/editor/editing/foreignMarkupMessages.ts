// What the editor says when a change touches markups of other members that the user's role may not
// change (who may is `mayChange`).
import { uiText } from '../../core/i18n/i18n';

export type ForeignChange = 'edit' | 'delete' | 'text' | 'style';

const KEYS = {
  edit: 'editor.foreignEditRefused',
  delete: 'editor.foreignDeleteRefused',
  text: 'editor.foreignTextRefused',
  style: 'editor.foreignStyleExcluded',
} as const;

export function foreignRefusal(change: ForeignChange): string {
  return uiText(KEYS[change]);
}
