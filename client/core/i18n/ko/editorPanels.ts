// Korean texts of the editor panels that are Korean whatever the interface language: the canvas context menu, the shortcut list and the tool chest.
export const editorPanelsTexts = {
  'menu.editText': '내용 수정',
  'menu.delete': '삭제',
  'menu.deleteCount': '삭제 ({n})',
  'menu.duplicate': '복제',
  'menu.copy': '복사',
  'menu.front': '맨 앞으로',
  'menu.back': '맨 뒤로',
  'menu.review': '검토 → {status}',
  'menu.selectAll': '전체 선택',
  'menu.clearSelection': '선택 해제',
  'menu.paste': '붙여넣기',
};
