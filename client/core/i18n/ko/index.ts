// The Korean catalogue: the default language and the fallback of every lookup, one module per subsystem.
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
import { editorPanelsTexts } from './editorPanels';
import { toolPanelsTexts } from './toolPanels';
import { takeoffPanelsTexts } from './takeoffPanels';
import { takeoffDiffTexts } from './takeoffDiff';
import { measureTexts } from './measure';
import { notifyTexts } from './notify';
import { chatTexts } from './chat';
import { workflowsTexts } from './workflows';
import { submittalsTexts } from './submittals';
import { externalLinksTexts } from './externalLinks';
import { formsTexts } from './forms';
import { agentsTexts } from './agents';
import { orgsTexts } from './orgs';
import { approvalPanelTexts } from './approvalPanel';
import { aiTexts } from './ai';
import { aiReviewTexts } from './aiReview';

export const koParts = {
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
  editorPanels: editorPanelsTexts,
  toolPanels: toolPanelsTexts,
  takeoffPanels: takeoffPanelsTexts,
  takeoffDiff: takeoffDiffTexts,
  measure: measureTexts,
  notify: notifyTexts,
  chat: chatTexts,
  workflows: workflowsTexts,
  submittals: submittalsTexts,
  externalLinks: externalLinksTexts,
  forms: formsTexts,
  agents: agentsTexts,
  orgs: orgsTexts,
  approvalPanel: approvalPanelTexts,
  ai: aiTexts,
  aiReview: aiReviewTexts,
};

export const ko = {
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
  ...editorPanelsTexts,
  ...toolPanelsTexts,
  ...takeoffPanelsTexts,
  ...takeoffDiffTexts,
  ...measureTexts,
  ...notifyTexts,
  ...chatTexts,
  ...workflowsTexts,
  ...submittalsTexts,
  ...externalLinksTexts,
  ...formsTexts,
  ...agentsTexts,
  ...orgsTexts,
  ...approvalPanelTexts,
  ...aiTexts,
  ...aiReviewTexts,
};

export type TextKey = keyof typeof ko;

/** Keys that have an English text: all but the Korean-only panels'. */
export type TranslatedKey = Exclude<
  TextKey,
  | keyof typeof editorPanelsTexts
  | keyof typeof toolPanelsTexts
  | keyof typeof takeoffPanelsTexts
  | keyof typeof takeoffDiffTexts
  | keyof typeof approvalPanelTexts
  | keyof typeof aiReviewTexts
>;

/** Modules of panels that speak Korean whatever the interface language: they have no English. */
export const KOREAN_ONLY_PARTS: readonly (keyof typeof koParts)[] = ['editorPanels', 'toolPanels', 'takeoffPanels', 'takeoffDiff', 'approvalPanel', 'aiReview'];
