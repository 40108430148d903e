// The English catalogue, one module per subsystem; each module has a text for every Korean key of its subsystem.
import type { TranslatedKey } from '../ko';
import { coreTexts } from './core';
import { accountTexts } from './account';
import { dashboardTexts } from './dashboard';
import { editorTexts } from './editor';
import { syncTexts } from './sync';
import { offlineTexts } from './offline';
import { collabTexts } from './collab';
import { drawingsTexts } from './drawings';
import { ifcTexts } from './ifc';
import { membersTexts } from './members';
import { measureTexts } from './measure';
import { notifyTexts } from './notify';
import { chatTexts } from './chat';
import { workflowsTexts } from './workflows';
import { submittalsTexts } from './submittals';
import { externalLinksTexts } from './externalLinks';
import { formsTexts } from './forms';
import { agentsTexts } from './agents';
import { orgsTexts } from './orgs';
import { aiTexts } from './ai';

export const enParts = {
  core: coreTexts,
  account: accountTexts,
  dashboard: dashboardTexts,
  editor: editorTexts,
  sync: syncTexts,
  offline: offlineTexts,
  collab: collabTexts,
  drawings: drawingsTexts,
  ifc: ifcTexts,
  members: membersTexts,
  measure: measureTexts,
  notify: notifyTexts,
  chat: chatTexts,
  workflows: workflowsTexts,
  submittals: submittalsTexts,
  externalLinks: externalLinksTexts,
  forms: formsTexts,
  agents: agentsTexts,
  orgs: orgsTexts,
  ai: aiTexts,
};

export const en: Record<TranslatedKey, string> = {
  ...coreTexts,
  ...accountTexts,
  ...dashboardTexts,
  ...editorTexts,
  ...syncTexts,
  ...offlineTexts,
  ...collabTexts,
  ...drawingsTexts,
  ...ifcTexts,
  ...membersTexts,
  ...measureTexts,
  ...notifyTexts,
  ...chatTexts,
  ...workflowsTexts,
  ...submittalsTexts,
  ...externalLinksTexts,
  ...formsTexts,
  ...agentsTexts,
  ...orgsTexts,
  ...aiTexts,
};
