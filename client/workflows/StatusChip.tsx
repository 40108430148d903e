// An inspection item's status as a chip in its status colour.
import { useT } from '../core/i18n/i18n';
import { normalStatus, STATUS_LABEL } from './issueModel';

export function StatusChip({ status }: { status: string }) {
  const t = useT();
  const normal = normalStatus(status);
  return (
    <span className="vd-issue-chip" data-status={normal}>
      {t(STATUS_LABEL[normal])}
    </span>
  );
}
