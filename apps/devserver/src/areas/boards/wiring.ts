// The boards area on the devserver's store: who the caller is on a repository or client, the issues the cards
// show (the issues area's) and the repositories' labels (the Gitea model's).
import type { Context } from 'hono'
import type { ProjectRole, RepoLabel } from '@quillbank/contract'
import { pullChecks } from '../actions/checks.ts'
import { canSeeClient, canSeeProject, projectRole } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { requirePermission } from '../../core/session.ts'
import { GITEA_BASE } from '../../demo.ts'
import { HttpError, notFound, ok } from '../../lib/http.ts'
import { giteaNotConfigured } from '../gitea/state.ts'
import { boardIssues } from '../issues/state.ts'
import { addLabels as addGiteaLabels } from '../projects/giteaModel.ts'
import { linkedRepoLabels, linkedRepoName } from '../projects/state.ts'
import { pullLinks } from '../pulls/state.ts'
import { boardRoutes, type BoardsDeps } from './routes.ts'
import type { BoardIssues } from './state.ts'

export function routes(ctx: Ctx) {
  const store = ctx.store
  const state = () => store.state

  const access = (c: Context<Env>) => {
    if (!state().settings.gitea_configured) throw giteaNotConfigured()
    return requirePermission(c, 'projects.read')
  }

  // Cards are the issues area's stored issues, so a board shows what the issue sheet changed, and a move into or
  // out of Done closes or reopens the issue itself.
  const issues = (): BoardIssues => {
    // One lookup per repository for a request, not one per card.
    const labels = new Map<string, RepoLabel[]>()
    const labelsOf = (repoId: string) => labels.get(repoId) ?? labels.set(repoId, linkedRepoLabels(state(), repoId)).get(repoId)!
    return boardIssues(
      state().issues,
      () => '',
      () => new Date(ctx.clock.now()).toISOString(),
      labelsOf,
      (repoId, n) => pullLinks(state().pulls, repoId, n, (p) => pullChecks(ctx.store, p, ctx.clock.now())),
    )
  }

  const deps: BoardsDeps = {
    state: () => state(),
    save: () => store.save(),
    issues,
    repo: (c, repoId) => {
      const { access: a } = access(c as Context<Env>)
      const project = state().projects.find((p) => p.repos.some((r) => r.id === repoId))
      if (!project || !canSeeProject(store, a, project)) throw notFound('Repository not found.')
      const repo = project.repos.find((r) => r.id === repoId)!
      return { repo, role: projectRole(a, project.id) }
    },
    client: (c, clientId) => {
      const { access: a } = access(c as Context<Env>)
      const client = state().clients.find((x) => x.id === clientId)
      if (!client || !canSeeClient(a, client)) throw notFound('Client not found.')
      const repos = state()
        .projects.filter((p) => p.client_id === clientId && canSeeProject(store, a, p))
        .flatMap((p) => p.repos.map((r) => ({ ...r, role: projectRole(a, p.id) as ProjectRole })))
      return { htmlBase: `${GITEA_BASE}/${repos[0]?.full_name.split('/')[0] ?? 'org'}`, repos }
    },
    canWriteIssues: (c) => {
      const { access: a, user } = access(c as Context<Env>)
      const g = state().gitea[user.id]
      return a.permissions.has('projects.issues') && g?.connected === true && !g.reconnect_required
    },
    can: (c, p) => access(c as Context<Env>).access.permissions.has(p as never),
    automation: () => state().board_bot,
    labels: (repoId) => linkedRepoLabels(state(), repoId),
    addLabels: (repoId, labels) => {
      const full = linkedRepoName(state(), repoId)
      if (full) addGiteaLabels(state().gitea_server, full, labels)
    },
    ok: (c, data, status = 200) => ok(c, data, undefined, status),
    fail: (status, code, message) => new HttpError(status as 400, code as never, message),
  }
  return boardRoutes(deps)
}
