// The boards area on the devserver's store: who the caller is on a repository or client, and the issues the
// cards show (the issues area's, plus the scale fixture's).
import type { Context } from 'hono'
import type { BoardCard, ProjectRole } from '@quillbank/contract'
import { canSeeClient, canSeeProject, projectRole } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { requirePermission } from '../../core/session.ts'
import { GITEA_BASE } from '../../demo.ts'
import { HttpError, notFound, ok } from '../../lib/http.ts'
import { giteaNotConfigured } from '../gitea/state.ts'
import { boardIssues } from '../issues/state.ts'
import { boardRoutes, type BoardsDeps } from './routes.ts'
import type { BoardIssues, CardRef } from './state.ts'

const refKey = (ref: CardRef) => `${ref.repo_id}#${ref.number}`

export function routes(ctx: Ctx) {
  const store = ctx.store
  const state = () => store.state

  const access = (c: Context<Env>) => {
    if (!state().settings.gitea_configured) throw giteaNotConfigured()
    return requirePermission(c, 'projects.read')
  }

  function issues(): BoardIssues {
    const s = state()
    const scale = s.board_scale
    const repoOf = (id: string) => s.projects.flatMap((p) => p.repos).find((r) => r.id === id)
    // Cards of the demo's issues come from the issues area, so a board shows what the issue sheet changed.
    const fromIssues = boardIssues(s.issues, () => '', () => new Date(ctx.clock.now()).toISOString(), (repoId) => s.board_labels[repoId] ?? [])
    return {
      card: (ref) => {
        const shared = fromIssues.card(ref)
        if (shared) return shared
        if (!scale || ref.repo_id !== scale.repo_id || ref.number <= 1000 || ref.number > 1000 + scale.count) return undefined
        const repo = repoOf(scale.repo_id)
        const key = refKey(ref)
        return {
          number: ref.number,
          title: `Scale issue ${ref.number}: check the layout with a long enough title`,
          state: s.board_issue_states[key] ?? 'open',
          html_url: `${repo?.html_url ?? GITEA_BASE}/issues/${ref.number}`,
          repo_full_name: repo?.full_name ?? '',
          type: (['bug', 'feature', 'task', 'chore'] as const)[ref.number % 4]!,
          priority: (['low', 'medium', 'high', 'urgent'] as const)[ref.number % 4]!,
          labels: [{ name: 'frontend', color: '1d76db' }],
          assignees: [{ login: 'dmitri', avatar_url: '' }],
          due_date: null,
          blocked: false,
          story_points: (ref.number % 5) + 1,
          sprint: null,
          dev: { open_prs: 0, merged_prs: 0, ci: 'none' },
        }
      },
      setState: (ref, st) => {
        fromIssues.setState(ref, st)
        state().board_issue_states[refKey(ref)] = st
      },
    }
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
    labels: (repoId) => state().board_labels[repoId] ?? [],
    addLabels: (repoId, labels) => {
      const list = (state().board_labels[repoId] ??= [])
      let next = Math.max(0, ...Object.values(state().board_labels).flatMap((l) => l.map((x) => x.id))) + 1
      for (const l of labels) list.push({ id: next++, ...l })
    },
    ok: (c, data, status = 200) => ok(c, data, undefined, status),
    fail: (status, code, message) => new HttpError(status as 400, code as never, message),
  }
  return boardRoutes(deps)
}
