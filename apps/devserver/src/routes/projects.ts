import type { Context } from 'hono'
import type { Project, ProjectFavorites } from '../../../web/src/api/types/index.ts'
import { type Access, canSeeProject, projectRole } from '../access.ts'
import type { Api, Ctx, Env } from '../context.ts'
import { notFound, ok } from '../lib/http.ts'
import { auth, requirePermission } from '../session.ts'
import type { ProjectRec, Store } from '../store.ts'

export function projectRecord(store: Store, a: Access, p: ProjectRec): Project {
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
    repos: p.repos.map((r) => ({ ...r })),
    ...(p.default_board ? { default_board: { ...p.default_board } } : {}),
  }
}

export function visibleProjects(store: Store, a: Access): ProjectRec[] {
  return store.state.projects.filter((p) => canSeeProject(store, a, p)).sort((x, y) => x.name.localeCompare(y.name))
}

export function register(api: Api, ctx: Ctx): void {
  const store = ctx.store

  api.get('/projects', auth(ctx), (c) => {
    const { access } = requirePermission(c, 'projects.read')
    const clientId = c.req.query('client_id')
    const list = visibleProjects(store, access).filter((p) => !clientId || p.client_id === clientId)
    return ok(c, list.map((p) => projectRecord(store, access, p)))
  })

  api.get('/projects/favorites', auth(ctx), (c) => {
    const { access, user } = requirePermission(c, 'projects.read')
    const visible = new Set(visibleProjects(store, access).map((p) => p.id))
    const data: ProjectFavorites = { project_ids: store.state.favorites.filter((f) => f.user_id === user.id && visible.has(f.project_id)).map((f) => f.project_id) }
    return ok(c, data)
  })

  const visibleProject = (c: Context<Env>) => {
    const a = requirePermission(c, 'projects.read')
    const p = store.state.projects.find((x) => x.id === c.req.param('id'))
    if (!p || !canSeeProject(store, a.access, p)) throw notFound('Project not found.')
    return { ...a, project: p }
  }

  api.get('/projects/:id', auth(ctx), (c) => {
    const { access, project } = visibleProject(c)
    return ok(c, projectRecord(store, access, project))
  })

  api.put('/projects/:id/favorite', auth(ctx), (c) => {
    const { user, project } = visibleProject(c)
    if (!store.state.favorites.some((f) => f.user_id === user.id && f.project_id === project.id))
      store.state.favorites.push({ user_id: user.id, project_id: project.id })
    return ok(c, { favorite: true })
  })

  api.delete('/projects/:id/favorite', auth(ctx), (c) => {
    const { user, project } = visibleProject(c)
    store.state.favorites = store.state.favorites.filter((f) => !(f.user_id === user.id && f.project_id === project.id))
    return ok(c, { favorite: false })
  })
}
