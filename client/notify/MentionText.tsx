// A stored body with its mentions shown as chips: the current user's as "나", others by their
// current name (else the name kept in the token), groups in their own style.
import { useT } from '../core/i18n/i18n';
import { parseMentions, type MentionCandidate } from './mentions';

export interface MentionTextProps {
  body: string;
  candidates: readonly MentionCandidate[];
  currentUserId?: string | null;
}

export function MentionText({ body, candidates, currentUserId = null }: MentionTextProps) {
  const t = useT();
  const byId = new Map(candidates.map((c) => [c.id.toLowerCase(), c]));
  const me = currentUserId?.toLowerCase() ?? null;
  return (
    <>
      {parseMentions(body).map((segment, index) => {
        if (segment.type === 'text') return <span key={index}>{segment.text}</span>;
        const candidate = byId.get(segment.uuid);
        const self = segment.uuid === me;
        const label = self ? t('mention.me') : (candidate?.name ?? segment.name);
        const style = self ? ' vd-mention-chip-me' : candidate?.kind === 'group' ? ' vd-mention-chip-group' : '';
        return (
          <span key={index} className={`vd-mention-chip${style}`} title={candidate?.hint || label}>
            {`@${label}`}
          </span>
        );
      })}
    </>
  );
}
