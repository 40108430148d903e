// The photos of an inspection item, grouped before / after the repair / general, each shown from
// its display copy (the original when there is none) with a link to the original; members who may
// comment add photos with a phase chosen beforehand and move a photo between phases.
import type { SupabaseClient } from '@supabase/supabase-js';
import { ImagePlus } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useT, type Translate } from '../core/i18n/i18n';
import { Select, type SelectOption } from '../core/ui/Select';
import { addIssuePhoto, listIssuePhotos, photoGroups, photoObjectUrl, photoUrls, setPhotoPhase, type IssuePhoto, type PhotoPhase } from './issuePhotos';

type PhaseChoice = 'before' | 'after' | 'general';

const toChoice = (phase: PhotoPhase): PhaseChoice => phase ?? 'general';
const toPhase = (choice: PhaseChoice): PhotoPhase => (choice === 'general' ? null : choice);

function phaseOptions(t: Translate): SelectOption<PhaseChoice>[] {
  return (['before', 'after', 'general'] as const).map((value) => ({ value, label: t(`issues.photoPhase.${value}`) }));
}

export interface IssuePhotosProps {
  client: SupabaseClient;
  issueId: string;
  projectId: string;
  /** Adding photos and changing their phase (comment rights). */
  mayAdd: boolean;
  onError(message: string): void;
}

export function IssuePhotos({ client, issueId, projectId, mayAdd, onError }: IssuePhotosProps) {
  const t = useT();
  const [photos, setPhotos] = useState<IssuePhoto[]>([]);
  const [urls, setUrls] = useState<Map<string, string | null>>(new Map());
  const [shown, setShown] = useState<Map<string, string | null>>(new Map());
  const [phase, setPhase] = useState<PhaseChoice>('general');
  const [busy, setBusy] = useState(false);
  const [round, setRound] = useState(0);

  useEffect(() => {
    let wanted = true;
    const made: string[] = [];
    listIssuePhotos(client, issueId)
      .then(async (list) => {
        const [links, pictures] = await Promise.all([
          photoUrls(
            client,
            list.map((p) => p.storage_path),
          ),
          Promise.all(list.map(async (p) => [p.id, await photoObjectUrl(client, p.inline_path ?? p.storage_path)] as const)),
        ]);
        for (const [, url] of pictures) if (url) made.push(url);
        if (!wanted) return;
        setPhotos(list);
        setUrls(links);
        setShown(new Map(pictures));
      })
      .catch((failure: Error) => wanted && onError(failure.message));
    return () => {
      wanted = false;
      // The pictures of this round go when the next round (or the view) replaces them.
      for (const url of made) URL.revokeObjectURL(url);
    };
  }, [client, issueId, round, onError]);

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch (failure) {
      onError((failure as Error).message);
    } finally {
      setBusy(false);
      setRound((n) => n + 1);
    }
  };

  const options = phaseOptions(t);
  return (
    <div className="vd-issue-photos">
      {photoGroups(photos).map((group) => (
        <section key={toChoice(group.phase)} aria-label={t(`issues.photoPhase.${toChoice(group.phase)}`)}>
          <h4>{t(`issues.photoPhase.${toChoice(group.phase)}`)}</h4>
          <ul>
            {group.photos.map((photo, index) => {
              const picture = shown.get(photo.id);
              const original = urls.get(photo.storage_path);
              const name = `${t(`issues.photoPhase.${toChoice(group.phase)}`)} ${index + 1}`;
              return (
                <li key={photo.id}>
                  {picture && <img src={picture} alt={name} loading="lazy" width={photo.width ?? undefined} height={photo.height ?? undefined} />}
                  <div className="vd-issue-photo-meta">
                    {photo.taken_at && <span className="vd-muted">{t('issues.photoTaken', { time: new Date(photo.taken_at).toLocaleString() })}</span>}
                    {original ? (
                      <a href={original} target="_blank" rel="noopener noreferrer">
                        {t('issues.photoOpen')}
                      </a>
                    ) : (
                      <span className="vd-muted">{t('issues.photoLinkFailed')}</span>
                    )}
                    {mayAdd && (
                      <Select
                        label={t('issues.photoPhaseOf', { name })}
                        value={toChoice(photo.phase)}
                        options={options}
                        disabled={busy}
                        onChange={(next) => void run(() => setPhotoPhase(client, photo.id, toPhase(next)))}
                      />
                    )}
                  </div>
                </li>
              );
            })}
          </ul>
        </section>
      ))}
      {mayAdd && (
        <div className="vd-issue-photo-add">
          <Select<PhaseChoice> label={t('issues.photoPhaseChoice')} value={phase} options={options} onChange={setPhase} disabled={busy} />
          <label className="vd-button">
            <ImagePlus size={16} aria-hidden="true" />
            {busy ? t('issues.photoUploading') : t('issues.addPhoto')}
            <input
              type="file"
              accept="image/*"
              hidden
              disabled={busy}
              onChange={(e) => {
                const file = e.target.files?.[0];
                e.target.value = '';
                if (file) void run(() => addIssuePhoto(client, { issueId, projectId }, file, toPhase(phase)));
              }}
            />
          </label>
        </div>
      )}
    </div>
  );
}
