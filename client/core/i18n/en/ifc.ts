// English texts of the IFC model viewer and its 3D pins.
import type { ifcTexts as korean } from '../ko/ifc';

export const ifcTexts: Record<keyof typeof korean, string> = {
  'ifc.back': 'Back',
  'ifc.loading': 'Loading 3D model…',
  'ifc.noModel': 'Could not download the model.',
  'ifc.openFailed': 'Failed to open the 3D model.',
  'ifc.backToProject': 'Back to project',
  'ifc.mode': 'IFC · 3D',
  'ifc.modeReadOnly': 'IFC · 3D (read-only)',
  'ifc.addPin': 'Add pin',
  'ifc.addPinCount': 'Add pin ({n})',
  'ifc.placing': 'Placing pin… (click a surface)',
  'ifc.pinLabel': 'Note',
  'ifc.pinsLoading': 'Loading pins…',
  'ifc.pinsLoadFailed': 'Could not load the pins: {error}',
  'ifc.pinsNotLoaded': 'Pins can be added once the existing pins have loaded.',
  'ifc.retryPins': 'Load again',
  'ifc.pinSaving': 'Saving pin…',
  'ifc.pinSaveFailed': 'Could not save the pin: {error}',
  'ifc.pinNotAccepted': 'The server did not accept the pin.',
  'ifc.pinUnsaved': 'Not saved',
  'ifc.model': '3D model',
};
