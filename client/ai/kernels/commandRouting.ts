// Where a command bar text goes, first match wins: a review, the calculators, the detected scale
// (only while the page has no scale), else a question.
export type CommandRoute = 'review' | 'calc' | 'scale' | 'question';

// The command bar's vocabulary: words matched in what the user typed.
const REVIEW_WORDS = ['검토', '확인', '오류', '누락', '모순', '배근', '치수'];
const CALC = /계산|중량|단면|피복|철근.*kg|kg.*철근|물량.*중량/;
const SCALE = /축척|스케일|배율|scale/i;

export function routeCommand(text: string, calibrated: boolean): CommandRoute {
  if (REVIEW_WORDS.some((word) => text.includes(word))) return 'review';
  if (CALC.test(text)) return 'calc';
  if (!calibrated && SCALE.test(text)) return 'scale';
  return 'question';
}
