// The Korean catalogue: the default language and the fallback of every lookup, one module per subsystem.
import { coreTexts } from './core';
import { accountTexts } from './account';
import { dashboardTexts } from './dashboard';
import { editorTexts } from './editor';
import { syncTexts } from './sync';
import { collabTexts } from './collab';
import { drawingsTexts } from './drawings';
import { membersTexts } from './members';

export const koParts = { core: coreTexts, account: accountTexts, dashboard: dashboardTexts, editor: editorTexts, sync: syncTexts, collab: collabTexts, drawings: drawingsTexts, members: membersTexts };

export const ko = { ...coreTexts, ...accountTexts, ...dashboardTexts, ...editorTexts, ...syncTexts, ...collabTexts, ...drawingsTexts, ...membersTexts };

export type TextKey = keyof typeof ko;
