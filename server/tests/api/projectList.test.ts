// The dashboard's project list and project changes, read and written by the client's own modules.
import { beforeAll, describe, expect, it } from 'vitest';
import { loadProjects } from '../../../client/core/projects/loadProjects';
import { deleteProject, updateProject } from '../../../client/core/projects/projectService';
import { moveProjectToFolder, createFolder } from '../../../client/core/projects/folderService';
import { projectTeam, sheetIn, useBackend, type ProjectTeam } from './fixture';

const backend = useBackend();

describe('project list', () => {
  let team: ProjectTeam;
  let thumbnail: string;

  beforeAll(async () => {
    team = await projectTeam(backend);
    const { owner, project } = team;
    await owner.client.from('projects').update({ site: '세종', code: 'SJ-1' }).eq('id', project);
    await sheetIn(owner, project, { set_name: '건축' });
    // An earlier version: neither counted nor its set shown.
    await sheetIn(owner, project, { set_name: '구조', is_current: false });
    const second = await sheetIn(owner, project, { set_name: null });
    thumbnail = `${project}/thumb_${second}.jpg`;
    const stored = await owner.client.storage.from('drawings').upload(thumbnail, new Uint8Array([0xff, 0xd8, 0xff, 0xd9]), { contentType: 'image/jpeg' });
    expect(stored.error).toBeNull();
    expect((await owner.client.from('sheets').update({ thumbnail_path: thumbnail }).eq('id', second)).error).toBeNull();
    const invited = await owner.client.from('invitations').insert({ project_id: project, email: 'guest@partner.kr', role: 'viewer' });
    expect(invited.error).toBeNull();
  });

  it('assembles roles, members, invitees, sets and a signed cover', async () => {
    const { owner, editor, viewer, project } = team;
    const [mine] = await loadProjects(owner.client, owner.id, 'x');
    expect(mine).toMatchObject({ id: project, site: '세종', code: 'SJ-1', client: '', myRole: 'owner', sets: ['건축', '미분류'], updated: '방금' });
    expect(mine!.sheetCount).toBe(2);
    expect(mine!.members.map((m) => [m.name, m.role, m.status])).toEqual([
      ['Owner', 'owner', 'active'],
      ['Editor', 'editor', 'active'],
      ['Viewer', 'viewer', 'active'],
      ['guest', 'viewer', 'invited'],
    ]);
    expect(mine!.members.find((m) => m.id === editor.id)?.email).toBe(editor.email);
    const cover = await fetch(mine!.coverUrl!);
    expect(cover.status).toBe(200);
    expect(new Uint8Array(await cover.arrayBuffer())).toEqual(new Uint8Array([0xff, 0xd8, 0xff, 0xd9]));

    const [seen] = await loadProjects(viewer.client, viewer.id, 'x');
    expect(seen!.myRole).toBe('viewer');
    expect(seen!.members.find((m) => m.id === viewer.id)?.name).toBe('Viewer');
  });

  it('lists newest change first and nothing for a stranger', async () => {
    const { owner, stranger, project } = team;
    const other = await owner.client.from('projects').insert({ name: 'Later' }).select('id').single();
    expect((await loadProjects(owner.client, owner.id, 'x')).map((p) => p.id)).toEqual([other.data!.id, project]);
    await updateProject(owner.client, project, { name: 'Site A2' }, 'x');
    expect((await loadProjects(owner.client, owner.id, 'x')).map((p) => p.id)).toEqual([project, other.data!.id]);
    expect(await loadProjects(stranger.client, stranger.id, 'x')).toEqual([]);
    // Naming the project does not show a stranger its drawings.
    const overview = await stranger.client.rpc('project_sheet_overview', { p_project_ids: [project] });
    expect(overview).toMatchObject({ error: null, data: [] });
  });

  it('reports refused changes instead of taking them for success', async () => {
    const { owner, editor, project } = team;
    await expect(updateProject(editor.client, project, { name: 'hijacked' }, '저장에 실패했습니다')).rejects.toThrow('저장에 실패했습니다');
    const folder = await createFolder(editor.client, editor.id, ' 내 폴더 ');
    expect(folder.name).toBe('내 폴더');
    await expect(moveProjectToFolder(editor.client, project, folder.id)).rejects.toThrow('폴더 이동에 실패했습니다');
    await expect(createFolder(editor.client, null, 'x')).rejects.toThrow('로그인이 필요합니다');
    await expect(deleteProject(editor.client, project)).rejects.toThrow('삭제에 실패했습니다');
    const kept = await owner.client.from('projects').select('name').eq('id', project).single();
    expect(kept.data?.name).toBe('Site A2');
  });

  it('deletes the row and with it every stored file of the project', async () => {
    const { owner, project } = team;
    await deleteProject(owner.client, project);
    expect((await owner.client.from('projects').select('id').eq('id', project)).data).toEqual([]);
    // The server's removal queue takes the files once the row is gone.
    await expect.poll(async () => (await backend.operator().storage.from('drawings').list(project)).data?.length ?? 0, { timeout: 10_000 }).toBe(0);
  });
});
