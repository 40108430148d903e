// The drawing approval line (결재선) as the server answers it, and what the panel derives from it:
// whose turn it is, what the user may do now and what the markup box offers once the line ended.
// The server decides every step; these only choose what to show.

export type LineStatus = 'in-progress' | 'approved' | 'rejected';
export type StepStatus = 'pending' | 'approved' | 'rejected' | 'skipped';

export interface ApprovalStep {
  order: number;
  role: string;
  assignee: string;
  status: StepStatus;
  signedAt: string | null;
  signedBy: string | null;
  comment: string | null;
}

export interface ApprovalLine {
  id: string;
  sheetId: string;
  title: string;
  status: LineStatus;
  currentStep: number;
  createdBy: string;
  createdAt: string;
  steps: ApprovalStep[];
}

/** A step of a new line: its role and the member who signs it. */
export interface StepPlan {
  role: string;
  assignee: string;
}

const LINE_STATUSES: readonly string[] = ['in-progress', 'approved', 'rejected'];
const STEP_STATUSES: readonly string[] = ['pending', 'approved', 'rejected', 'skipped'];

function text(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

function readStep(value: unknown): ApprovalStep | null {
  if (!value || typeof value !== 'object') return null;
  const row = value as Record<string, unknown>;
  const role = text(row.role);
  const assignee = text(row.assignee);
  const status = text(row.status);
  if (typeof row.order !== 'number' || role === null || assignee === null || status === null || !STEP_STATUSES.includes(status)) return null;
  return {
    order: row.order,
    role,
    assignee,
    status: status as StepStatus,
    signedAt: text(row.signed_at),
    signedBy: text(row.signed_by),
    comment: text(row.comment),
  };
}

/** The line of an approval procedure's answer; null answers null; anything malformed throws. */
export function readApprovalLine(data: unknown): ApprovalLine | null {
  if (data === null || data === undefined) return null;
  const malformed = new Error('Malformed approval line projection');
  if (typeof data !== 'object') throw malformed;
  const row = data as Record<string, unknown>;
  const id = text(row.id);
  const sheetId = text(row.sheet_id);
  const title = text(row.title);
  const status = text(row.status);
  const createdBy = text(row.created_by);
  const createdAt = text(row.created_at);
  if (!id || !sheetId || title === null || !status || !LINE_STATUSES.includes(status) || !createdBy || !createdAt) throw malformed;
  if (typeof row.current_step !== 'number' || !Array.isArray(row.steps)) throw malformed;
  const steps = row.steps.map(readStep);
  if (steps.length === 0 || steps.some((step) => step === null)) throw malformed;
  return {
    id,
    sheetId,
    title,
    status: status as LineStatus,
    currentStep: row.current_step,
    createdBy,
    createdAt,
    steps: (steps as ApprovalStep[]).sort((a, b) => a.order - b.order),
  };
}

/** The step whose turn it is; null once the line has ended. */
export function currentStep(line: ApprovalLine): ApprovalStep | null {
  if (line.status !== 'in-progress') return null;
  return line.steps.find((step) => step.order === line.currentStep && step.status === 'pending') ?? null;
}

/** Whether the user signs now: the current step is theirs. */
export function isMyTurn(line: ApprovalLine, userId: string): boolean {
  return currentStep(line)?.assignee === userId;
}

/** The rejected step of a rejected line (its role, signer and reason make the banner). */
export function rejectedStep(line: ApprovalLine): ApprovalStep | null {
  return line.status === 'rejected' ? (line.steps.find((step) => step.status === 'rejected') ?? null) : null;
}

/** The review status an ended line gives to markups; null while it runs. */
export function lineReview(line: ApprovalLine): 'approved' | 'rejected' | null {
  return line.status === 'in-progress' ? null : line.status;
}

/**
 * The steps of a new line as set up: every step needs a role and a signer. Answers the steps to
 * send (roles trimmed), or the key of what is missing.
 */
export function checkedPlan(plan: readonly StepPlan[]): { steps: StepPlan[] } | { missing: 'steps' | 'role' | 'assignee' } {
  if (plan.length === 0) return { missing: 'steps' };
  const steps = plan.map((step) => ({ role: step.role.trim(), assignee: step.assignee }));
  if (steps.some((step) => !step.role)) return { missing: 'role' };
  if (steps.some((step) => !step.assignee)) return { missing: 'assignee' };
  return { steps };
}

/** Local "yyyy-mm-dd hh:mm" of a signature time. */
export function signedTime(iso: string): string {
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return iso;
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())} ${pad(at.getHours())}:${pad(at.getMinutes())}`;
}
