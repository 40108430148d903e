// The site forms' records (daily work log 작업일보, safety inspection 안전점검표): their rows, bodies
// read leniently (missing lists are empty, missing texts ""), the list figures and the defaults.
export type FormStatus = 'draft' | 'submitted';

export interface WorkforceRow {
  trade: string;
  count: number;
}
export interface EquipmentRow {
  name: string;
  count: number;
}
export interface MaterialRow {
  name: string;
  qty: number;
  unit: string;
}
export interface DailyLogBody {
  workforce: WorkforceRow[];
  equipment: EquipmentRow[];
  materials: MaterialRow[];
  workToday: string;
  workTomorrow: string;
  notes: string;
  safety: string;
}
export interface DailyLogRow {
  id: string;
  project_id: string;
  author: string | null;
  log_date: string;
  weather: string | null;
  temperature: string | null;
  body: unknown;
  status: FormStatus;
  created_at: string;
  updated_at: string;
}

export type CheckResult = 'pass' | 'fail' | 'na';
export interface CheckItem {
  category: string;
  item: string;
  result: CheckResult;
  note: string;
}
export interface DefectRow {
  location: string;
  detail: string;
  action: string;
}
export interface InspectionBody {
  items: CheckItem[];
  defects: DefectRow[];
  overall: string;
}
export interface InspectionRow {
  id: string;
  project_id: string;
  author: string | null;
  inspection_date: string;
  inspection_type: string | null;
  area: string | null;
  body: unknown;
  status: FormStatus;
  created_at: string;
  updated_at: string;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');
/** A number cell: Number(input), 0 when that is not a number. */
export const cellNumber = (value: unknown): number => {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
};
const list = (value: unknown): Record<string, unknown>[] =>
  Array.isArray(value) ? value.filter((v): v is Record<string, unknown> => typeof v === 'object' && v !== null) : [];
const field = (value: unknown, name: string): unknown => (typeof value === 'object' && value !== null ? (value as Record<string, unknown>)[name] : undefined);

export function readDailyBody(body: unknown): DailyLogBody {
  return {
    workforce: list(field(body, 'workforce')).map((r) => ({ trade: text(r.trade), count: cellNumber(r.count) })),
    equipment: list(field(body, 'equipment')).map((r) => ({ name: text(r.name), count: cellNumber(r.count) })),
    materials: list(field(body, 'materials')).map((r) => ({ name: text(r.name), qty: cellNumber(r.qty), unit: text(r.unit) })),
    workToday: text(field(body, 'workToday')),
    workTomorrow: text(field(body, 'workTomorrow')),
    notes: text(field(body, 'notes')),
    safety: text(field(body, 'safety')),
  };
}

const RESULTS: readonly CheckResult[] = ['pass', 'fail', 'na'];
export function readInspectionBody(body: unknown): InspectionBody {
  return {
    items: list(field(body, 'items')).map((r) => ({
      category: text(r.category),
      item: text(r.item),
      result: RESULTS.includes(r.result as CheckResult) ? (r.result as CheckResult) : 'pass',
      note: text(r.note),
    })),
    defects: list(field(body, 'defects')).map((r) => ({ location: text(r.location), detail: text(r.detail), action: text(r.action) })),
    overall: text(field(body, 'overall')),
  };
}

/** The workforce total of the list row: the sum of the counts. */
export function workforceTotal(body: unknown): number {
  return readDailyBody(body).workforce.reduce((sum, r) => sum + r.count, 0);
}

/** Pass and fail counts of a checklist ("na" counts for neither). */
export function resultCounts(body: unknown): { pass: number; fail: number } {
  const items = readInspectionBody(body).items;
  return { pass: items.filter((i) => i.result === 'pass').length, fail: items.filter((i) => i.result === 'fail').length };
}

/** Today's local date as yyyy-mm-dd (not the UTC date, which lags nine hours in Korea). */
export function localDate(now: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export type Lang = 'ko' | 'en';

export const WEATHER_CHOICES: Record<Lang, readonly string[]> = {
  ko: ['맑음', '흐림', '비', '눈', '기타'],
  en: ['Clear', 'Cloudy', 'Rain', 'Snow', 'Other'],
};
export const WEATHER_CODES = ['clear', 'cloudy', 'rain', 'snow', 'other'] as const;

export const INSPECTION_TYPES: Record<Lang, readonly string[]> = {
  ko: ['일일점검', '주간점검', '정기점검', '수시점검', '우기대비', '해빙기', '동절기', '자체점검'],
  en: ['Daily', 'Weekly', 'Periodic', 'Spot check', 'Rainy season', 'Thaw season', 'Winter', 'Self-check'],
};

const CHECKLIST: readonly [string, string, string, string][] = [
  ['추락재해', '안전난간·작업발판·개구부 덮개 설치 상태', 'Fall', 'Guardrails · work platforms · opening covers'],
  ['낙하·비래', '낙하물 방지망·방호선반·자재 적재 상태', 'Falling obj.', 'Safety nets · protective shelves · material stacking'],
  ['감전재해', '누전차단기·접지·전선 피복 상태', 'Electrical', 'ELCB · grounding · cable insulation'],
  ['화재·폭발', '소화기 비치·인화물질 관리·용접 불티 관리', 'Fire', 'Extinguishers · flammables · welding sparks'],
  ['붕괴재해', '흙막이·동바리·거푸집 설치 상태', 'Collapse', 'Earth retention · shoring · formwork'],
  ['건설기계·장비', '신호수 배치·작업반경 통제·장비 점검 상태', 'Equipment', 'Signal personnel · work radius · machine inspection'],
  ['개인보호구', '안전모·안전화·안전대 착용 상태', 'PPE', 'Hard hats · safety boots · harness use'],
  ['정리정돈', '통로 확보·자재 정리·청소 상태', 'Housekeeping', 'Clear passages · material tidiness · cleanliness'],
  ['안전관리', '안전표지판·작업 전 안전점검회의(TBM) 실시', 'Safety mgmt', 'Safety signage · pre-work safety meeting (TBM)'],
];

/** The checklist a new inspection starts with, every item "pass" with an empty note. */
export function defaultChecklist(lang: Lang): CheckItem[] {
  return CHECKLIST.map(([koCat, koItem, enCat, enItem]) => ({
    category: lang === 'en' ? enCat : koCat,
    item: lang === 'en' ? enItem : koItem,
    result: 'pass',
    note: '',
  }));
}

export const emptyDailyBody = (): DailyLogBody => readDailyBody({});

/** Whether the user may edit the form: a writer, and the form is new or their own draft. */
export function mayEditForm(mayWrite: boolean, form: { author: string | null; status: FormStatus } | null, userId: string): boolean {
  if (!mayWrite) return false;
  if (!form) return true;
  return form.author === userId && form.status !== 'submitted';
}

/** One unsubmitted form of the user ("내 작성 중 양식"). */
export interface DraftEntry {
  kind: 'daily' | 'inspection';
  id: string;
  projectId: string;
  date: string;
  label: string;
  stale: boolean;
}

/** The panel's entries: stale first, then by date, daily logs before inspections, then by id. */
export function draftEntries(daily: readonly DailyLogRow[], inspections: readonly InspectionRow[], today: string): DraftEntry[] {
  const entries: DraftEntry[] = [
    ...daily.map((r) => ({ kind: 'daily' as const, id: r.id, projectId: r.project_id, date: r.log_date, label: r.weather ?? '' })),
    ...inspections.map((r) => ({
      kind: 'inspection' as const,
      id: r.id,
      projectId: r.project_id,
      date: r.inspection_date,
      label: r.inspection_type || r.area || '',
    })),
  ].map((e) => ({ ...e, stale: e.date < today }));
  const rank = (e: DraftEntry) => (e.kind === 'daily' ? 0 : 1);
  return entries.sort(
    (a, b) => Number(b.stale) - Number(a.stale) || a.date.localeCompare(b.date) || rank(a) - rank(b) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0),
  );
}
