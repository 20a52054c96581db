import { type Context, Hono } from 'hono'
import type { CreatedProject, GiteaRepoBoard, GiteaRepoOption, Methodology, Project, ProjectFavorites } from '@quillbank/contract'
import { type Access, canSeeClient, canSeeProject, projectRole } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { requirePermission } from '../../core/session.ts'
import type { Store } from '../../core/store.ts'
import { GITEA_BASE } from '../../demo.ts'
import { HttpError, bad, body, bool, notFound, ok, required, str } from '../../lib/http.ts'
import { newId, sid } from '../../lib/ids.ts'
import { latestRun } from '../actions/checks.ts'
import { companyRepoOrg } from '../company-settings/index.ts'
import { giteaNotConfigured } from '../gitea/state.ts'
import { createBoard, listBoards, type BoardsState } from '../boards/state.ts'
import { boardsOf, dropBoards, repoOf, type BoardTemplate, type GiteaRepoRec } from './giteaModel.ts'
import { setupProject, type RepoBoards } from './projectSetup.ts'
import { registerSpace } from './spaceRoutes.ts'
import { type ProjectRec, type RepoRec, visibleProjects } from './state.ts'

const METHODOLOGIES: Methodology[] = ['scrum', 'kanban']

export function projectRecord(store: Store, a: Access, p: ProjectRec, now: number): Project {
  const client = store.state.clients.find((c) => c.id === p.client_id)
  return {
    id: p.id,
    name: p.name,
    notes: p.notes,
    client_id: p.client_id,
    client_name: client?.name ?? '',
    client_is_internal: client?.is_internal ?? false,
    owner_only: p.owner_only,
    methodology: p.methodology,
    my_role: projectRole(a, p.id),
    repos: p.repos.map((r) => {
      const { latest_run: _seeded, ...rest } = r
      const run = latestRun(store, r, now)
      return {
        ...rest,
        ...(run ? { latest_run: run } : {}),
        private: repoOf(store.state.gitea_server, r.full_name)?.private ?? false,
      }
    }),
    ...(p.default_board ? { default_board: { ...p.default_board } } : {}),
  }
}

function newRepo(id: string, repo: GiteaRepoRec): RepoRec {
  return { id, full_name: repo.full_name, default_branch: repo.default_branch, html_url: `${GITEA_BASE}/${repo.full_name}` }
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store

  api.get('/projects', (c) => {
    const { access } = requirePermission(c, 'projects.read')
    const clientId = c.req.query('client_id')
    const list = visibleProjects(store, access).filter((p) => !clientId || p.client_id === clientId)
    return ok(
      c,
      list.map((p) => projectRecord(store, access, p, ctx.clock.now())),
    )
  })

  api.get('/projects/favorites', (c) => {
    const { access, user } = requirePermission(c, 'projects.read')
    const visible = new Set(visibleProjects(store, access).map((p) => p.id))
    const data: ProjectFavorites = {
      project_ids: store.state.favorites
        .filter((f) => f.user_id === user.id && visible.has(f.project_id))
        .map((f) => f.project_id),
    }
    return ok(c, data)
  })

  const visibleProject = (c: Context<Env>) => {
    const a = requirePermission(c, 'projects.read')
    const p = store.state.projects.find((x) => x.id === c.req.param('id'))
    if (!p || !canSeeProject(store, a.access, p)) throw notFound('Project not found.')
    return { ...a, project: p }
  }

  api.get('/projects/:id', (c) => {
    const { access, project } = visibleProject(c)
    return ok(c, projectRecord(store, access, project, ctx.clock.now()))
  })

  const writableProject = (c: Context<Env>) => {
    const found = visibleProject(c)
    if (!found.access.permissions.has('projects.write'))
      throw new HttpError(403, 'permission_denied', 'You do not have permission to do this.')
    return found
  }

  const requireGitea = () => {
    if (!store.state.settings.gitea_configured) throw giteaNotConfigured()
  }
  const gitea = () => store.state.gitea_server

  /** Every repository of the company that some project links. */
  const linkedNames = (companyId: string) =>
    new Set(store.state.projects.filter((p) => p.company_id === companyId).flatMap((p) => p.repos.map((r) => r.full_name)))

  /** The repository linked to a project of the company, by full name. */
  const linkedRepo = (companyId: string, fullName: string) =>
    store.state.projects
      .filter((p) => p.company_id === companyId)
      .flatMap((p) => p.repos)
      .find((r) => r.full_name === fullName)

  const boardsFor = (companyId: string): RepoBoards => ({
    list: (full, repoId) => {
      const id = repoId ?? linkedRepo(companyId, full)?.id
      return id
        ? listBoards(store.state, { kind: 'repo', repo_id: id })
        : boardsOf(gitea(), full).map((b) => ({ id: b.id, title: b.title }))
    },
    add: (repoId, full, template) =>
      createBoard(
        store.state,
        { kind: 'repo', repo_id: repoId },
        template === 'kanban' ? 'Kanban' : 'Scrum',
        template,
        `${GITEA_BASE}/${full}`,
      ).id,
    adopt: (repoId, full) => {
      for (const b of boardsOf(gitea(), full))
        createBoard(
          store.state,
          { kind: 'repo', repo_id: repoId },
          b.title,
          b.columns.length === 5 ? 'kanban' : 'scrum',
          `${GITEA_BASE}/${full}`,
        )
      dropBoards(gitea(), full)
    },
  })

  const connected = (userId: string) => {
    const rec = store.state.gitea[userId]
    return !!rec && rec.connected && !rec.reconnect_required
  }

  api.post('/clients/:clientId/projects', async (c) => {
    const { access, company, user } = requirePermission(c, 'projects.write')
    const client = store.state.clients.find((x) => x.id === c.req.param('clientId'))
    if (!client || !canSeeClient(access, client)) throw notFound('Client not found.')
    const b = await body(c)
    const name = required(b, 'name', 'Name', 200)
    const notes = str(b, 'notes', { max: 10_000 })
    const methodology = (str(b, 'methodology') || 'scrum') as Methodology
    if (!METHODOLOGIES.includes(methodology)) throw bad('methodology: must be scrum or kanban')
    const ownerOnly = bool(b, 'owner_only') === true
    if (ownerOnly && !access.isOwner) throw new HttpError(403, 'permission_denied', 'Only owners can make a project owner-only.')
    const createRepo = bool(b, 'create_repo') === true
    const linkRepo = str(b, 'link_repo')
    const template = str(b, 'board_template')
    if (template && template !== 'scrum' && template !== 'kanban') throw bad('board_template: must be scrum or kanban')
    if ((createRepo || linkRepo) && !store.state.settings.gitea_configured) throw giteaNotConfigured()
    const org = companyRepoOrg(store.state, company.id)
    if (createRepo && !org) throw bad('create_repo: no Gitea organization is configured')
    if (createRepo && !connected(user.id))
      throw new HttpError(403, 'gitea_not_connected', 'Connect your Gitea account to make changes')
    if (linkRepo) {
      if (!repoOf(gitea(), linkRepo)) throw bad('link_repo: no such repository in Gitea')
      if (linkedNames(company.id).has(linkRepo))
        throw new HttpError(409, 'conflict', 'This repository is already linked to a project.')
    }
    const id = newId()
    const repoIds = new Map<string, string>()
    const repoIdFor = (full: string) =>
      repoIds.get(full) ?? (repoIds.set(full, sid(`repo:${id}:${full}:${newId()}`)), repoIds.get(full)!)
    const done = setupProject(
      gitea(),
      boardsFor(company.id),
      {
        name,
        org,
        createRepo,
        linkRepo,
        template: (template || null) as BoardTemplate | null,
        addBoardAnyway: bool(b, 'add_board_anyway') === true,
        connected: connected(user.id),
        at: ctx.clock.iso(),
      },
      repoIdFor,
    )
    const repos = done.repo ? [newRepo(repoIdFor(done.repo.full_name), done.repo)] : []
    const rec: ProjectRec = {
      id,
      company_id: company.id,
      client_id: client.id,
      name,
      notes,
      owner_only: ownerOnly,
      methodology,
      repos,
      created_at: ctx.clock.iso(),
    }
    if (repos[0] && done.boardId !== null) rec.default_board = { project_repo_id: repos[0].id, board_id: done.boardId }
    store.state.projects.push(rec)
    const data: CreatedProject = { id, setup: { errors: done.errors, notices: done.notices } }
    return ok(c, data, undefined, 201)
  })

  api.patch('/projects/:id', async (c) => {
    const { access, project } = writableProject(c)
    const b = await body(c)
    if (b.name !== undefined) project.name = required(b, 'name', 'Name', 200)
    if (b.notes !== undefined) project.notes = str(b, 'notes', { max: 10_000 })
    if (b.owner_only !== undefined) {
      const v = bool(b, 'owner_only')!
      if (!access.isOwner) throw new HttpError(403, 'permission_denied', 'Only owners can change who sees this project.')
      project.owner_only = v
    }
    if (b.methodology !== undefined) {
      const m = str(b, 'methodology') as Methodology
      if (!METHODOLOGIES.includes(m)) throw bad('methodology: must be scrum or kanban')
      project.methodology = m
    }
    if (b.default_board !== undefined) project.default_board = defaultBoardOf(store.state, b.default_board, project)
    return ok(c, projectRecord(store, access, project, ctx.clock.now()))
  })

  api.delete('/projects/:id', (c) => {
    const { project } = writableProject(c)
    store.state.projects = store.state.projects.filter((p) => p.id !== project.id)
    store.state.favorites = store.state.favorites.filter((f) => f.project_id !== project.id)
    return ok(c, { deleted: true })
  })

  api.post('/projects/:id/repos', async (c) => {
    const { access, project, company } = writableProject(c)
    requireGitea()
    const fullName = required(await body(c), 'full_name', 'Repository')
    const known = repoOf(gitea(), fullName)
    if (!known) throw bad('full_name: no such repository in Gitea')
    if (linkedNames(company.id).has(fullName))
      throw new HttpError(409, 'conflict', 'This repository is already linked to a project.')
    const repo = newRepo(sid(`repo:${project.id}:${fullName}:${newId()}`), known)
    boardsFor(company.id).adopt(repo.id, fullName)
    project.repos.push(repo)
    return ok(c, projectRecord(store, access, project, ctx.clock.now()).repos.at(-1), undefined, 201)
  })

  api.get('/gitea/repos', (c) => {
    const { company } = requirePermission(c, 'projects.read')
    requireGitea()
    const q = (c.req.query('q') ?? '').trim().toLowerCase()
    const linked = linkedNames(company.id)
    const data: GiteaRepoOption[] = [...gitea().repos]
      .sort((x, y) => x.full_name.localeCompare(y.full_name))
      .filter((r) => !q || r.full_name.toLowerCase().includes(q))
      .map((r) => ({ full_name: r.full_name, description: r.description, private: r.private, linked: linked.has(r.full_name) }))
    return ok(c, data)
  })

  api.get('/gitea/repos/:owner/:name/boards', (c) => {
    const { company } = requirePermission(c, 'projects.read')
    requireGitea()
    const full = `${c.req.param('owner')}/${c.req.param('name')}`
    if (!repoOf(gitea(), full)) throw notFound('Repository not found.')
    const data: GiteaRepoBoard[] = boardsFor(company.id).list(full)
    return ok(c, data)
  })

  api.put('/projects/:id/favorite', (c) => {
    const { user, project } = visibleProject(c)
    if (!store.state.favorites.some((f) => f.user_id === user.id && f.project_id === project.id))
      store.state.favorites.push({ user_id: user.id, project_id: project.id })
    return ok(c, { favorite: true })
  })

  api.delete('/projects/:id/favorite', (c) => {
    const { user, project } = visibleProject(c)
    store.state.favorites = store.state.favorites.filter((f) => !(f.user_id === user.id && f.project_id === project.id))
    return ok(c, { favorite: false })
  })
  registerSpace(api, ctx)
  return api
}

/** A default board of the project's own repositories, or null to clear it. */
function defaultBoardOf(s: BoardsState, v: unknown, project: ProjectRec): ProjectRec['default_board'] {
  if (v === null) return undefined
  const o = v as { project_repo_id?: unknown; board_id?: unknown }
  const repo = project.repos.find((r) => r.id === o?.project_repo_id)
  if (!repo) throw bad('default_board: project_repo_id: not a repository of this project')
  const id = Number(o.board_id)
  if (!listBoards(s, { kind: 'repo', repo_id: repo.id }).some((x) => x.id === id))
    throw bad('default_board: board_id: no such board in that repository')
  return { project_repo_id: repo.id, board_id: id }
}
