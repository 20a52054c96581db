// The sprint endpoints: lists, the single sprint with its issues, planning, start and close with carry-over,
// membership, burndown, report and velocity.
import type { Context } from 'hono'
import { Hono } from 'hono'
import type {
  FailedRepo,
  Issue,
  ProjectRole,
  SprintDetail,
  SprintIssueResult,
  SprintWriteResult,
  VelocityRow,
} from '@quillbank/contract'
import { canSeeClient, canSeeProject, projectRole, type Access } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { requirePermission } from '../../core/session.ts'
import { HttpError, bad, body, intQuery, notFound, ok } from '../../lib/http.ts'
import { newId } from '../../lib/ids.ts'
import { findBoard, placeCard, type BoardRec } from '../boards/state.ts'
import { giteaNotConfigured } from '../gitea/state.ts'
import { issueRecord, type RepoIssuesRec } from '../issues/state.ts'
import { linkedRepoLabels, type ProjectRec } from '../projects/state.ts'
import { burndown, isDay, report, sprintOrder, sprintRecord, takeSnapshot, type Member, type SprintRec } from './state.ts'

const conflict = (code: 'sprint_active' | 'sprint_closed' | 'sprint_not_planned' | 'sprint_not_active', message: string) =>
  new HttpError(409, code, message)

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store
  const st = () => store.state
  const now = () => ctx.clock.now()

  /** The projects of a scope the caller can see; a scope they cannot see is not found. */
  function scopeProjects(access: Access, scope: string, scopeId: string): ProjectRec[] {
    if (scope === 'project') {
      const p = st().projects.find((x) => x.id === scopeId)
      if (!p || !canSeeProject(store, access, p)) throw notFound('Project not found.')
      return [p]
    }
    if (scope === 'client') {
      const cl = st().clients.find((x) => x.id === scopeId)
      if (!cl || !canSeeClient(access, cl)) throw notFound('Client not found.')
      return st().projects.filter((p) => p.client_id === cl.id && canSeeProject(store, access, p))
    }
    throw bad('scope: use project or client')
  }
  const scopeRepos = (projects: readonly ProjectRec[]) =>
    projects.flatMap((p) => p.repos.map((r) => ({ ...r, project_id: p.id })))

  const members = (s: SprintRec): Member[] =>
    st().issues.repos.flatMap((r) => r.issues.filter((i) => i.sprint?.id === s.id).map((issue) => ({ repo_id: r.id, issue })))

  function visibleSprint(c: Context<Env>) {
    const a = requirePermission(c, 'projects.read')
    const s = st().sprints.find((x) => x.id === c.req.param('id'))
    if (!s) throw notFound('Sprint not found.')
    let projects: ProjectRec[]
    try {
      projects = scopeProjects(a.access, s.scope, s.scope_id)
    } catch {
      throw notFound('Sprint not found.')
    }
    return { ...a, sprint: s, projects }
  }

  /** Planning writes milestones in Gitea: projects.write or a developer or PM role, and a connected account. */
  function mayPlan(c: Context<Env>, access: Access, projects: readonly ProjectRec[]) {
    if (!st().settings.gitea_configured) throw giteaNotConfigured()
    const roles: ProjectRole[] = projects.map((p) => (access.scopeAll ? 'dev' : projectRole(access, p.id)))
    if (!access.permissions.has('projects.write') && !roles.some((r) => r === 'dev' || r === 'pm'))
      throw new HttpError(403, 'permission_denied', 'You do not have permission to plan sprints here.')
    const user = c.get('session').user
    const rec = st().gitea[user.id]
    if (!rec?.connected || rec.reconnect_required)
      throw new HttpError(403, 'gitea_not_connected', 'Connect your Gitea account to make changes.')
  }

  /** Writes each repository's milestone; the ones Gitea refuses are reported, the rest stay written. */
  function writeMilestones(s: SprintRec, projects: readonly ProjectRec[], state: 'open' | 'closed'): FailedRepo[] {
    const failing = new Set(st().sprint_failing_repos)
    const failed: FailedRepo[] = []
    for (const r of scopeRepos(projects)) {
      if (failing.has(r.full_name)) {
        failed.push({ repo_full_name: r.full_name })
        continue
      }
      const m = s.milestones.find((x) => x.repo_id === r.id)
      if (m) m.state = state
      else s.milestones.push({ repo_id: r.id, full_name: r.full_name, number: st().sprint_next_milestone++, state })
    }
    return failed
  }

  const listed = (repo: RepoIssuesRec, access: Access, issue: RepoIssuesRec['issues'][number]): Issue => {
    const labels = linkedRepoLabels(st(), repo.id)
    const { body: _b, author: _a, incidents: _i, ...rec } = issueRecord(st().issues, repo, issue, () => '', false, labels)
    return { ...rec, my_role: projectRole(access, repo.project_id) }
  }

  function fields(b: Record<string, unknown>, current?: SprintRec) {
    const name = typeof b['name'] === 'string' ? b['name'].trim() : (current?.name ?? '')
    const goal = typeof b['goal'] === 'string' ? b['goal'].trim() : (current?.goal ?? '')
    const start = b['start_date'] ?? current?.start_date
    const end = b['end_date'] ?? current?.end_date
    if (!name) throw bad('name: Name is required.')
    if (name.length > 120) throw bad('name: Use at most 120 characters.')
    if (!isDay(start)) throw bad('start_date: Use a date as YYYY-MM-DD.')
    if (!isDay(end)) throw bad('end_date: Use a date as YYYY-MM-DD.')
    if (end < start) throw bad('end_date: The end date must be on or after the start date.')
    return { name, goal, start_date: start, end_date: end }
  }

  api.get('/sprints', (c) => {
    const { access } = requirePermission(c, 'projects.read')
    const scope = c.req.query('scope') ?? ''
    const scopeId = c.req.query('scope_id') ?? ''
    scopeProjects(access, scope, scopeId)
    const list = st()
      .sprints.filter((s) => s.scope === scope && s.scope_id === scopeId)
      .sort(sprintOrder)
    return ok(
      c,
      list.map((s) => sprintRecord(s, members(s))),
    )
  })

  api.get('/sprints/velocity', (c) => {
    const { access } = requirePermission(c, 'projects.read')
    const scope = c.req.query('scope') ?? ''
    const scopeId = c.req.query('scope_id') ?? ''
    scopeProjects(access, scope, scopeId)
    const limit = intQuery(c, 'limit', 6, 1, 50)
    const closed = st()
      .sprints.filter((s) => s.scope === scope && s.scope_id === scopeId && s.state === 'closed')
      .sort((a, b) => b.end_date.localeCompare(a.end_date))
      .slice(0, limit)
      .reverse()
    const rows: VelocityRow[] = closed.map((s) => {
      const r = report(s, members(s))
      return { sprint_id: s.id, name: s.name, committed_points: r.committed_points, completed_points: r.completed_points }
    })
    return ok(c, rows)
  })

  api.post('/sprints', async (c) => {
    const { access } = requirePermission(c, 'projects.read')
    const b = await body(c)
    const scope = String(b['scope'] ?? '')
    const scopeId = String(b['scope_id'] ?? '')
    const projects = scopeProjects(access, scope, scopeId)
    if (scope === 'project' && projects[0]!.methodology === 'kanban') throw bad('Kanban projects have no sprints.')
    mayPlan(c, access, projects)
    const s: SprintRec = {
      id: newId(),
      ...fields(b),
      state: 'planned',
      scope: scope as SprintRec['scope'],
      scope_id: scopeId,
      created_at: new Date(now()).toISOString(),
      milestones: [],
      committed_points: null,
      snapshots: [],
      report: null,
      final_progress: null,
    }
    const failed = writeMilestones(s, projects, 'open')
    st().sprints.push(s)
    const answer: SprintWriteResult = { ...sprintRecord(s, []), failed_repos: failed }
    return ok(c, answer, undefined, 201)
  })

  api.get('/sprints/:id', (c) => {
    const { access, sprint, projects } = visibleSprint(c)
    const seen = new Set(scopeRepos(projects).map((r) => r.id))
    const issues = st()
      .issues.repos.filter((r) => seen.has(r.id))
      .flatMap((r) => r.issues.filter((i) => i.sprint?.id === sprint.id).map((i) => listed(r, access, i)))
    const answer: SprintDetail = { ...sprintRecord(sprint, members(sprint)), issues }
    return ok(c, answer)
  })

  api.patch('/sprints/:id', async (c) => {
    const { access, sprint, projects } = visibleSprint(c)
    mayPlan(c, access, projects)
    if (sprint.state === 'closed') throw conflict('sprint_closed', 'This sprint is closed.')
    Object.assign(sprint, fields(await body(c), sprint))
    for (const m of members(sprint)) m.issue.sprint = { id: sprint.id, name: sprint.name }
    const failed = writeMilestones(sprint, projects, 'open')
    const answer: SprintWriteResult = { ...sprintRecord(sprint, members(sprint)), failed_repos: failed }
    return ok(c, answer)
  })

  api.post('/sprints/:id/start', (c) => {
    const { access, sprint, projects } = visibleSprint(c)
    mayPlan(c, access, projects)
    if (sprint.state !== 'planned') throw conflict('sprint_not_planned', 'Only a planned sprint can be started.')
    if (st().sprints.some((s) => s.scope === sprint.scope && s.scope_id === sprint.scope_id && s.state === 'active'))
      throw conflict('sprint_active', 'Another sprint is already active. Close it first.')
    const list = members(sprint)
    sprint.state = 'active'
    sprint.committed_points = list.reduce((n, m) => n + (m.issue.story_points ?? 0), 0)
    takeSnapshot(sprint, list, now())
    return ok(c, sprintRecord(sprint, list))
  })

  api.post('/sprints/:id/close', async (c) => {
    const { access, sprint, projects } = visibleSprint(c)
    mayPlan(c, access, projects)
    if (sprint.state !== 'active') throw conflict('sprint_not_active', 'Only an active sprint can be closed.')
    const to = (await body(c))['carry_over_to'] ?? 'backlog'
    const target =
      to === 'backlog'
        ? null
        : st().sprints.find(
            (s) => s.id === to && s.scope === sprint.scope && s.scope_id === sprint.scope_id && s.state === 'planned',
          )
    if (target === undefined) throw bad('carry_over_to: Use backlog or a planned sprint of this scope.')
    const list = members(sprint)
    takeSnapshot(sprint, list, now())
    const { live: _live, ...stored } = report(sprint, list)
    sprint.report = stored
    sprint.final_progress = sprintRecord(sprint, list).progress
    sprint.state = 'closed'
    const at = new Date(now()).toISOString()
    const actor = c.get('session').user.username
    for (const m of list) {
      if (m.issue.state !== 'open') continue
      m.issue.sprint = target ? { id: target.id, name: target.name } : null
      m.issue.timeline.push(
        target ? { type: 'milestone_set', actor, detail: target.name, at } : { type: 'milestone_cleared', actor, detail: '', at },
      )
    }
    const failed = writeMilestones(sprint, projects, 'closed')
    const answer: SprintWriteResult = { ...sprintRecord(sprint, list), failed_repos: failed }
    return ok(c, answer)
  })

  /** A sprint's issue by repository and number, within the sprint's scope. */
  async function issueIn(c: Context<Env>) {
    const found = visibleSprint(c)
    mayPlan(c, found.access, found.projects)
    if (found.sprint.state === 'closed') throw conflict('sprint_closed', 'This sprint is closed.')
    const b = await body(c)
    const repoId = String(b['project_repo_id'] ?? '')
    const number = Number(b['issue_number'])
    if (!scopeRepos(found.projects).some((r) => r.id === repoId)) throw notFound('Repository not found in this sprint’s scope.')
    const repo = st().issues.repos.find((r) => r.id === repoId)
    const issue = repo?.issues.find((i) => i.number === number)
    if (!repo || !issue) throw notFound('Issue not found.')
    return { ...found, repo, issue }
  }

  const repoBoard = (repoId: string): BoardRec | undefined =>
    st().boards.find((b) => b.owner.kind === 'repo' && b.owner.repo_id === repoId)

  /** An active sprint pulls its cards into the board's sprint column; false when that could not be done. */
  function moveCard(s: SprintRec, repoId: string, number: number, into: boolean): boolean {
    if (s.state !== 'active') return true
    const board = repoBoard(repoId)
    if (!board || board.sprint_column_id === null) return false
    const ref = { repo_id: repoId, number }
    const at = board.columns.find((col) => col.cards.some((r) => r.repo_id === repoId && r.number === number))
    if (!into && at?.id !== board.sprint_column_id) return true
    const column = into ? board.sprint_column_id : board.columns[0]?.id
    if (column === undefined) return false
    if (at?.id === column) return true
    try {
      placeCard(findBoard(st(), board.owner, board.id), ref, column, 'dev')
      return true
    } catch {
      return false
    }
  }

  api.post('/sprints/:id/issues', async (c) => {
    const { sprint, repo, issue } = await issueIn(c)
    issue.sprint = { id: sprint.id, name: sprint.name }
    issue.timeline.push({
      type: 'milestone_set',
      actor: c.get('session').user.username,
      detail: sprint.name,
      at: new Date(now()).toISOString(),
    })
    const answer: SprintIssueResult = { card_moved: moveCard(sprint, repo.id, issue.number, true) }
    return ok(c, answer)
  })

  api.delete('/sprints/:id/issues', async (c) => {
    const { sprint, repo, issue } = await issueIn(c)
    if (issue.sprint?.id !== sprint.id) throw bad('This issue is not in the sprint.')
    issue.sprint = null
    issue.timeline.push({
      type: 'milestone_cleared',
      actor: c.get('session').user.username,
      detail: '',
      at: new Date(now()).toISOString(),
    })
    const answer: SprintIssueResult = { card_moved: moveCard(sprint, repo.id, issue.number, false) }
    return ok(c, answer)
  })

  api.get('/sprints/:id/burndown', (c) => {
    const { sprint } = visibleSprint(c)
    return ok(c, burndown(sprint, members(sprint), now()))
  })

  api.get('/sprints/:id/report', (c) => {
    const { sprint } = visibleSprint(c)
    return ok(c, report(sprint, members(sprint)))
  })

  return api
}
