// What the editor says when a change touches markups of other members that the user's role may not
// change (who may is `mayChange` of the role model).
export const FOREIGN_EDIT_REFUSED = '다른 멤버가 만든 마크업입니다 — 오너만 수정할 수 있어요';
export const FOREIGN_DELETE_REFUSED = '다른 멤버가 만든 마크업입니다 — 오너만 삭제할 수 있어요';
export const FOREIGN_TEXT_REFUSED = '다른 멤버가 만든 마크업입니다 — 오너만 내용을 수정할 수 있어요';
export const FOREIGN_STYLE_EXCLUDED = '다른 멤버가 만든 마크업은 오너만 수정할 수 있어요';
