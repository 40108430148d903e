// English texts of pinned sheets, offline editing and the version gate.
import type { offlineTexts as ko } from '../ko/offline';

export const offlineTexts: Record<keyof typeof ko, string> = {
  'offline.opfsRootTimeout': 'Opening the OPFS root timed out ({ms}ms)',
  'offline.opfsProbeTimeout': 'The OPFS self-test timed out ({ms}ms)',
  'offline.openFailed': 'Cannot open IndexedDB ({name})',
  'offline.reportNoStore': 'Skipped: the store could not be created (see the createStorageAdapter step)',
  'offline.noFile': 'This drawing has no file to save offline',
  'offline.pin': 'Save offline',
  'offline.unpin': 'Remove offline copy',
  'offline.pinOnlineOnly': 'Connect to save offline',
  'offline.badge': 'Offline',
  'offline.badgeHint': 'Available offline',
  'offline.pinFailed': 'Save failed',
  'offline.unpinDirty': 'This drawing has offline edits that haven’t synced yet. Removing the offline copy will discard them. Continue?',
  'offline.notPinned': 'This drawing isn’t saved offline. Pin it from the drawing card while online.',
  'offline.readOnly': 'Offline · read-only',
  'offline.keptOtherAccount': 'Offline edits were made by a different account and were kept locally.',
  'offline.keptForRetry': 'Could not sync {n} drawing(s) — kept locally; will retry.',
  'offline.conflictsKept': '{n} conflict(s): someone else changed these markups first. Both versions are kept on this device.',
  'offline.savedOnDevice': 'Saved on this device',
  'gate.blocked': 'An update is required — sync is paused. You can keep viewing and marking up drawings.',
  'gate.syncPausedLog': 'Sync paused',
  'gate.syncResumedLog': 'Sync resumed',
};
