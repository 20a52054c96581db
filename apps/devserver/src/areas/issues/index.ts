import type { Context, Hono } from 'hono'
import { pullChecks } from '../actions/checks.ts'
import { defineArea } from '../../core/area.ts'
import { canSeeProject, projectRole } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { companyAccess } from '../../core/session.ts'
import { GITEA_BASE } from '../../demo.ts'
import { HttpError, type ErrorCode } from '../../lib/http.ts'
import { findBoard, placeCard } from '../boards/state.ts'
import { linkedRepoLabels } from '../projects/state.ts'
import { findPull, pullLinks } from '../pulls/state.ts'
import { issuesRoutes } from './routes.ts'
import { seed } from './seed.ts'
import { issuesState, type Caller, type RepoIssuesRec } from './state.ts'

// The fake Gitea's issues of the project repositories: comments, history, blockers, development, attachments.
function routes(ctx: Ctx): Hono<Env> {
  const store = ctx.store
  const app = issuesRoutes({
    state: () => store.state.issues,
    now: () => ctx.clock.now(),
    giteaBase: GITEA_BASE,
    // One set of labels per repository: Gitea's, which the boards area's label routes also serve.
    labels: (repoId) => linkedRepoLabels(store.state, repoId),
    place: (repo, issue, boardId, columnId, caller) => {
      try {
        const board = findBoard(store.state, { kind: 'repo', repo_id: repo.id }, Number(boardId))
        placeCard(board, { repo_id: repo.id, number: issue.number }, Number(columnId), caller.role)
        return true
      } catch {
        return false
      }
    },
    pullIssue: (repo, number) => findPull(store.state.pulls, repo.id, number)?.issue,
    pullLinks: (repoId, number) => pullLinks(store.state.pulls, repoId, number, (p) => pullChecks(store, p, ctx.clock.now())),
    fail: (status, code, message) => new HttpError(status, code as ErrorCode, message),
    caller: (c: Context, repo: RepoIssuesRec): Caller => {
      const { access, user } = companyAccess(c as Context<Env>)
      const project = store.state.projects.find((p) => p.id === repo.project_id)
      if (!project || !access.permissions.has('projects.read') || !canSeeProject(store, access, project))
        throw new HttpError(404, 'not_found', 'Repository not found.')
      const rec = store.state.gitea[user.id]
      const connected = store.state.settings.gitea_configured && !!rec?.connected && !rec.reconnect_required
      return {
        login: user.gitea_login || user.username,
        gitea_id: user.gitea_user_id,
        // Everyone-scope members work as developers, as the client treats them.
        role: access.scopeAll ? 'dev' : projectRole(access, project.id),
        can_write: access.permissions.has('projects.issues') && connected,
      }
    },
  })
  return app as unknown as Hono<Env>
}

export const issues = defineArea({ name: 'issues', state: issuesState, seed, routes })
