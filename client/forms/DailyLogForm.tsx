// The daily work log dialog (작업일보): date, weather (with auto weather from the national weather
// service), temperature, the workforce, equipment and materials tables and the four texts.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useId, useState } from 'react';
import { useLang, useT } from '../core/i18n/i18n';
import type { TextKey } from '../core/i18n/ko';
import type { ProjectSummary } from '../core/projects/projectSummary';
import { Button } from '../core/ui/Button';
import { Field } from '../core/ui/Field';
import { FormFrame } from './FormFrame';
import {
  localDate,
  readDailyBody,
  WEATHER_CHOICES,
  type DailyLogBody,
  type DailyLogRow,
  type EquipmentRow,
  type MaterialRow,
  type WorkforceRow,
} from './formModel';
import { dailyLogPdf } from './formPdfContent';
import { fetchWeather, type WeatherAnswer } from './formService';
import { RowTable } from './RowTable';
import { TextArea } from './TextArea';
import { useFormActions } from './useFormActions';

const WEATHER_NOTES: Record<Exclude<WeatherAnswer['kind'], 'ok'>, TextKey> = {
  notConfigured: 'daily.weatherNotConfigured',
  unavailable: 'daily.weatherUnavailable',
  badLocation: 'daily.weatherBadLocation',
  keyRejected: 'daily.weatherKeyRejected',
};

export function DailyLogForm(props: {
  client: SupabaseClient;
  project: ProjectSummary;
  log: DailyLogRow | null;
  editable: boolean;
  authorLabel: string;
  onClose(): void;
  onDone(): void;
}) {
  const t = useT();
  const lang = useLang();
  const { log, editable } = props;
  const weatherId = useId();
  const [date, setDate] = useState(log?.log_date ?? localDate());
  const [weather, setWeather] = useState(log?.weather ?? '');
  const [temperature, setTemperature] = useState(log?.temperature ?? '');
  const [body, setBody] = useState<DailyLogBody>(readDailyBody(log?.body));
  const [weatherBusy, setWeatherBusy] = useState(false);
  const [weatherNote, setWeatherNote] = useState<string | null>(null);
  const patch = (part: Partial<DailyLogBody>) => setBody((b) => ({ ...b, ...part }));

  const actions = useFormActions({
    client: props.client,
    table: 'daily_logs',
    projectId: props.project.id,
    id: log?.id ?? null,
    fields: () => ({ log_date: date, weather: weather || null, temperature: temperature.trim() || null, body }),
    texts: { submitTitle: 'daily.submitTitle', deleteTitle: 'daily.deleteTitle', deleteAsk: 'daily.deleteAsk', duplicate: 'daily.duplicate' },
    onDone: props.onDone,
  });

  const autoWeather = async () => {
    const { lat, lng } = props.project;
    if (lat == null || lng == null) {
      setWeatherNote(t('daily.noLocation'));
      return;
    }
    setWeatherBusy(true);
    setWeatherNote(null);
    const answer = await fetchWeather(props.client, lat, lng, lang);
    setWeatherBusy(false);
    if (answer.kind !== 'ok') {
      setWeatherNote(t(WEATHER_NOTES[answer.kind]));
      return;
    }
    setWeather(answer.weather);
    if (answer.temperature) setTemperature(answer.temperature);
  };

  const choices = WEATHER_CHOICES[lang];
  // A stored text of the other language stays choosable as it is.
  const options = weather && !choices.includes(weather) ? [weather, ...choices] : choices;
  const locked = !editable;
  return (
    <FormFrame
      title={t('daily.title')}
      editable={editable}
      lock={locked ? { key: log?.status === 'submitted' ? 'daily.lockSubmitted' : 'daily.lockOther', author: props.authorLabel } : null}
      stored={log !== null}
      date={date}
      actions={actions}
      pdf={() => dailyLogPdf(t, { date, weather, temperature, body, author: props.authorLabel, status: log?.status ?? 'draft' })}
      onClose={props.onClose}
      testId="daily-log-form"
    >
      <div className="vd-form-header">
        <Field label={t('daily.date')} type="date" value={date} onChange={setDate} readOnly={locked || log !== null} />
        <div className="vd-field">
          <label htmlFor={weatherId}>{t('daily.weather')}</label>
          <div className="vd-form-weather">
            <select id={weatherId} value={weather} disabled={locked} onChange={(e) => setWeather(e.target.value)}>
              <option value="">—</option>
              {options.map((w) => (
                <option key={w} value={w}>
                  {w}
                </option>
              ))}
            </select>
            {editable && (
              <Button variant="quiet" disabled={weatherBusy} onClick={() => void autoWeather()}>
                {weatherBusy ? t('daily.weatherLoading') : t('daily.autoWeather')}
              </Button>
            )}
          </div>
          {weatherNote && (
            <small className="vd-field-hint" role="status">
              {weatherNote}
            </small>
          )}
        </div>
        <Field label={t('daily.temperature')} value={temperature} onChange={setTemperature} readOnly={locked} hint={t('daily.temperatureHint')} />
      </div>
      <RowTable<WorkforceRow>
        heading={t('daily.workforce')}
        columns={[
          { key: 'trade', label: t('daily.trade'), kind: 'text' },
          { key: 'count', label: t('daily.count.column'), kind: 'number' },
        ]}
        rows={body.workforce}
        onChange={(workforce) => patch({ workforce })}
        blank={() => ({ trade: '', count: 0 })}
        disabled={locked}
      />
      <RowTable<EquipmentRow>
        heading={t('daily.equipment')}
        columns={[
          { key: 'name', label: t('daily.equipmentName'), kind: 'text' },
          { key: 'count', label: t('daily.equipmentCount'), kind: 'number' },
        ]}
        rows={body.equipment}
        onChange={(equipment) => patch({ equipment })}
        blank={() => ({ name: '', count: 0 })}
        disabled={locked}
      />
      <RowTable<MaterialRow>
        heading={t('daily.materials')}
        columns={[
          { key: 'name', label: t('daily.materialName'), kind: 'text' },
          { key: 'qty', label: t('daily.qty'), kind: 'number' },
          { key: 'unit', label: t('daily.unit'), kind: 'text' },
        ]}
        rows={body.materials}
        onChange={(materials) => patch({ materials })}
        blank={() => ({ name: '', qty: 0, unit: '' })}
        disabled={locked}
      />
      <TextArea label={t('daily.workToday')} value={body.workToday} onChange={(workToday) => patch({ workToday })} disabled={locked} />
      <TextArea label={t('daily.workTomorrow')} value={body.workTomorrow} onChange={(workTomorrow) => patch({ workTomorrow })} disabled={locked} />
      <TextArea label={t('daily.notes')} value={body.notes} onChange={(notes) => patch({ notes })} disabled={locked} />
      <TextArea label={t('daily.safety')} value={body.safety} onChange={(safety) => patch({ safety })} disabled={locked} />
    </FormFrame>
  );
}
