// The sample projects of demo mode, one per role of the demo user.
import { relativeTime } from '../i18n/relativeTime';
import { avatarColor, initialOf } from './memberIdentity';
import { setsOfSheets, type MemberSummary, type ProjectSummary, type Role, type SheetSummary } from './projectSummary';

export const DEMO_USER_ID = 'u_demo';

function sheets(prefix: string, list: [string, string, string][]): SheetSummary[] {
  return list.map(([code, name, set], i) => ({ id: `${prefix}-s${i + 1}`, code, name, set, scale: '1:100' }));
}

function member(id: string, name: string, role: Role): MemberSummary {
  return { id, name, email: '', role, status: 'active', initial: initialOf(name), color: avatarColor(id) };
}

function members(me: Role, others: [string, string, Role][]): MemberSummary[] {
  return [member(DEMO_USER_ID, '나', me), ...others.map(([id, name, role]) => member(id, name, role))];
}

function project(
  id: string,
  name: string,
  site: string,
  client: string,
  code: string,
  color: string,
  myRole: Role,
  memberList: MemberSummary[],
  sheetList: SheetSummary[],
): ProjectSummary {
  return {
    id,
    name,
    site,
    client,
    code,
    color,
    myRole,
    updated: relativeTime(null),
    updatedAt: null,
    favorite: false,
    folderId: null,
    orgId: null,
    lat: null,
    lng: null,
    members: memberList,
    sets: setsOfSheets(sheetList),
    sheetCount: sheetList.length,
    coverPath: null,
    coverUrl: null,
  };
}

/** The drawings of each sample project: code, name, set. */
const DEMO_SHEETS: Record<string, [string, string, string][]> = {
  'demo-p1': [
    ['A-101', '1층 평면도', '건축'],
    ['A-102', '2층 평면도', '건축'],
    ['S-201', '기초 구조도', '구조'],
  ],
  'demo-p2': [
    ['A-201', '단위세대 평면도', '건축'],
    ['M-301', '기계설비 계통도', '기계'],
  ],
  'demo-p3': [
    ['S-101', '철골 구조 평면도', '구조'],
    ['E-401', '전기 간선 계통도', '전기'],
  ],
  'demo-p4': [
    ['C-101', '교량 일반도', '토목'],
    ['C-102', '교각 상세도', '토목'],
  ],
};

/** A sample project's drawings (none for an unknown id). */
export function demoSheets(projectId: string): SheetSummary[] {
  return sheets(projectId, DEMO_SHEETS[projectId] ?? []);
}

/** A fresh copy of the four sample projects. */
export function demoProjects(): ProjectSummary[] {
  return [
    project(
      'demo-p1',
      '판교 오피스 신축공사',
      '경기 성남시 분당구',
      '한빛건설',
      'PG-2026',
      '#0e9f6e',
      'owner',
      members('owner', [
        ['u_kim', '김현수', 'editor'],
        ['u_lee', '이지은', 'reviewer'],
        ['u_park', '박민준', 'viewer'],
      ]),
      demoSheets('demo-p1'),
    ),
    project(
      'demo-p2',
      '세종 공동주택 리모델링',
      '세종특별자치시',
      '세종도시공사',
      'SJ-0412',
      '#2d6bff',
      'editor',
      members('editor', [
        ['u_choi', '최서연', 'owner'],
        ['u_jung', '정우진', 'viewer'],
      ]),
      demoSheets('demo-p2'),
    ),
    project(
      'demo-p3',
      '부산 항만 물류창고',
      '부산 강서구',
      '부산항만공사',
      'BS-7781',
      '#6e56cf',
      'reviewer',
      members('reviewer', [
        ['u_kang', '강동원', 'owner'],
        ['u_yoon', '윤하늘', 'editor'],
      ]),
      demoSheets('demo-p3'),
    ),
    project(
      'demo-p4',
      '국도 3호선 교량 보수',
      '경북 문경시',
      '국토관리사무소',
      'RD-0303',
      '#d97706',
      'viewer',
      members('viewer', [
        ['u_han', '한지민', 'owner'],
        ['u_seo', '서준호', 'reviewer'],
      ]),
      demoSheets('demo-p4'),
    ),
  ];
}
