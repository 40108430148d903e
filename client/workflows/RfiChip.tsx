// An RFI's status as a chip in its chip colour.
import { useT } from '../core/i18n/i18n';
import { normalRfiStatus, RFI_STATUS_LABEL } from './rfiModel';

export function RfiChip({ status }: { status: string }) {
  const t = useT();
  const normal = normalRfiStatus(status);
  return (
    <span className="vd-rfi-chip" data-status={normal}>
      {t(RFI_STATUS_LABEL[normal])}
    </span>
  );
}
