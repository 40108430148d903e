// The automatic fill's bar: what it does and the edge sensitivity slider.
import { FILL_THRESHOLD_MAX, FILL_THRESHOLD_MIN } from './dynamicFillTool';

interface Props {
  threshold: number;
  onThreshold(value: number): void;
}

export function DynamicFillBar({ threshold, onThreshold }: Props) {
  return (
    <div className="vd-measure-bar" role="toolbar" aria-label="자동 채우기">
      <strong>자동 채우기</strong>
      <span>닫힌 영역 안쪽을 클릭하면 경계까지 자동으로 면적을 산출합니다</span>
      <label>
        경계 감도
        <input
          type="range"
          min={FILL_THRESHOLD_MIN}
          max={FILL_THRESHOLD_MAX}
          step={1}
          value={threshold}
          onChange={(e) => onThreshold(Number(e.target.value))}
        />
        {threshold}
      </label>
    </div>
  );
}
