// English texts of the drawing editor.
import type { editorTexts as ko } from '../ko/editor';

export const editorTexts: Record<keyof typeof ko, string> = {
  'editor.markupLoadRetry': "Couldn't load markups: {error} — retrying in {s} s. What you draw meanwhile is kept and saved once they load.",
  'editor.unsavedTitle': 'Unsaved markups',
  'editor.unsavedOnOpen': 'Some markups are not saved. Opening another PDF closes them together with the open files. Continue?',
  'editor.openAnyway': 'Open',
  'editor.unsavedOnRemove': '"{name}" has unsaved changes among its {n} markups. Removing it from the set drops them. Continue?',
  'editor.removeAnyway': 'Remove',
  'editor.openFailed': "Couldn't open: {error} — the open files stay as they were",
  'editor.saveCancelled': 'Save cancelled — nothing was written',
  'editor.readOnlyPast': 'Past version · read-only',
  'editor.readOnlyRole': 'Read-only permission — editing tools are unavailable',
  'editor.readOnlyBadge': 'Read-only',
  'editor.saving': 'Saving…',
  'editor.saveHeld': "Markups haven't finished syncing, so the save was held — please save again shortly",
  'editor.savedToProject': 'Saved to the project ({saved} saved · {published} published)',
  'editor.saveFailed': 'Save failed: {error}',
  'editor.noRecentTool': 'No recent tool {n} — tools get numbers in the order you last used them',
  'editor.markupsSkipped': '{n} stored markup(s) have no or damaged shape data and are not shown',
};
