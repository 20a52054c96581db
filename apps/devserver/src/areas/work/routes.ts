import { pullChecks } from '../actions/checks.ts'
import { type Context, Hono } from 'hono'
import type { CiRepoStatus, CiWorkflowStatus, HitListTarget, Issue, IssueList, MyWork, WorkItem } from '@quillbank/contract'
import { type Access, canSeeProject, projectRole } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { companyAccess, requirePermission } from '../../core/session.ts'
import type { Store } from '../../core/store.ts'
import { bad, notFound, ok } from '../../lib/http.ts'
import { avatarUrl } from '../users/state.ts'
import { issueRecord, type IssueRec, type RepoIssuesRec } from '../issues/state.ts'
import { IssueQueryError, queryIssues } from '../issues/query.ts'
import { linkedRepoLabels, type ProjectRec } from '../projects/state.ts'
import { ciSummary, findPull, pullLinks } from '../pulls/state.ts'
import { dayOf, type SeedPull, type SeedTarget, workData } from './seed.ts'
import { actionsOf } from '../actions/routes.ts'
import { runAt } from '../actions/model.ts'
import { GITEA_BASE } from '../../demo.ts'
import type { RepoRec } from '../projects/state.ts'

/** Open prospects: not turned down and not promoted yet. */
const OPEN_TARGET = new Set(['to_contact', 'contacted', 'follow_up'])
/** How far ahead "due soon" looks, in days. */
const DUE_SOON_DAYS = 7
const WORK_LIMIT = 50
/** A project's issues are listed together up to this many repositories. */
const MAX_LISTED_REPOS = 10

/** An issue of the issues area, with the project it belongs to. */
interface WorkIssue {
  project: ProjectRec
  repo: RepoIssuesRec
  issue: IssueRec
}

/** The stored issues of the projects' repositories, so edits and board moves show here too. */
function storedIssues(store: Store): WorkIssue[] {
  const out: WorkIssue[] = []
  for (const repo of store.state.issues.repos) {
    const project = store.state.projects.find((p) => p.id === repo.project_id)
    if (project) for (const issue of repo.issues) out.push({ project, repo, issue })
  }
  return out
}

function issueListRecord(store: Store, a: Access, { repo, issue }: WorkIssue, now: number): Issue {
  const labels = linkedRepoLabels(store.state, repo.id)
  const {
    body: _body,
    author: _author,
    incidents: _incidents,
    ...rec
  } = issueRecord(
    store.state.issues,
    repo,
    issue,
    () => '',
    false,
    labels,
    (repoId, n) => pullLinks(store.state.pulls, repoId, n, (p) => pullChecks(store, p, now)),
  )
  return { ...rec, my_role: projectRole(a, repo.project_id) }
}

/** The stored state of a pull request: the pulls area's; else the seeded one. */
function pullState(store: Store, p: SeedPull): SeedPull['state'] {
  return findPull(store.state.pulls, p.repo.id, p.number)?.state ?? p.state
}

const issueItem =
  (store: Store, now: number) =>
  ({ repo, issue }: WorkIssue): WorkItem => {
    return {
      kind: 'issue',
      number: issue.number,
      title: issue.title,
      state: issue.state,
      html_url: `${repo.html_url}/issues/${issue.number}`,
      repo_full_name: repo.full_name,
      project_id: repo.project_id,
      project_repo_id: repo.id,
      type: issue.type,
      priority: issue.priority,
      due_date: issue.due_date,
      ci:
        pullLinks(store.state.pulls, repo.id, issue.number, (p) => pullChecks(store, p, now)).find((p) => p.state === 'open')
          ?.ci ?? 'none',
      updated_at: issue.updated_at,
    }
  }

const pullItem =
  (store: Store, now: number) =>
  (x: SeedPull): WorkItem => {
    // The CI mark is the stored pull request's checks, so reruns and pushes show here too.
    const stored = findPull(store.state.pulls, x.repo.id, x.number)
    return {
      kind: 'pull_request',
      number: x.number,
      title: x.title,
      state: x.state,
      html_url: `${x.repo.html_url}/pulls/${x.number}`,
      repo_full_name: x.repo.full_name,
      project_id: x.project.id,
      project_repo_id: x.repo.id,
      type: null,
      priority: null,
      due_date: null,
      ci: stored ? ciSummary(pullChecks(store, stored, now)) : x.ci,
      updated_at: x.updated_at,
    }
  }

function targetRecord(store: Store, t: SeedTarget, today: string): HitListTarget {
  const owner = t.owner_id ? store.user(t.owner_id) : undefined
  const slug = t.company_name.toLowerCase().replace(/[^a-z0-9]+/g, '')
  return {
    id: t.id,
    company_name: t.company_name,
    website: `https://${slug}.example`,
    sector: t.sector,
    location: t.location,
    contact_name: t.contact_name,
    contact_role: 'Managing director',
    contact_email: `hello@${slug}.example`,
    contact_phone: '',
    contact_linkedin: '',
    account_owner: owner
      ? { id: owner.id, username: owner.username, full_name: owner.full_name, avatar_url: avatarUrl(owner) }
      : null,
    priority: t.priority,
    status: t.status,
    next_action: t.next_action,
    next_action_date: t.next_action_date,
    overdue: OPEN_TARGET.has(t.status) && t.next_action_date !== null && t.next_action_date < today,
    source: t.source,
    notes: '',
    client_id: null,
    updated_at: t.updated_at,
  }
}

const newestFirst = (a: { updated_at: string }, b: { updated_at: string }) => b.updated_at.localeCompare(a.updated_at)
const newestIssue = (a: WorkIssue, b: WorkIssue) => newestFirst(a.issue, b.issue)
/** Due dates first, earliest first; undated ones last, newest first. */
const byDue = ({ issue: a }: WorkIssue, { issue: b }: WorkIssue) => {
  if (a.due_date !== b.due_date) {
    if (a.due_date === null) return 1
    if (b.due_date === null) return -1
    return a.due_date.localeCompare(b.due_date)
  }
  return newestFirst(a, b)
}

/** Each workflow's latest finished run on the default branch, from the Actions runs, and whether a newer one runs. */
function ciWorkflows(store: Store, repo: RepoRec, now: number): CiWorkflowStatus[] {
  const actions = actionsOf(store, repo, now)
  return actions.workflows.flatMap((w) => {
    const runs = actions.runs
      .filter((r) => r.workflow === w.path && r.head_branch === repo.default_branch)
      .map((r) => runAt(r, now, `${GITEA_BASE}/${repo.full_name}`))
    const done = runs.findIndex((r) => r.status === 'completed')
    if (done < 0) return []
    const last = runs[done]!
    return [
      {
        workflow: w.name,
        conclusion: last.conclusion ?? 'none',
        running: runs.slice(0, done).length > 0,
        run_number: last.run_number,
        completed_at: last.completed_at,
        html_url: last.html_url,
      },
    ]
  })
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store
  const data = () => workData(store.state, ctx.clock.now())
  const today = () => dayOf(ctx.clock.now())

  // Everyone signed in has My work; without project access its lists are empty.
  api.get('/me/work', (c) => {
    const { access, user } = companyAccess(c)
    const rec = store.state.gitea[user.id]
    const needsConnection = !store.state.settings.gitea_configured || !rec || !rec.connected || rec.reconnect_required
    const login = user.gitea_login.toLowerCase()
    const reads = access.permissions.has('projects.read')
    const seen = (x: { project: ProjectRec }) => reads && canSeeProject(store, access, x.project)
    const mine =
      login === ''
        ? []
        : storedIssues(store).filter(
            (i) => seen(i) && i.issue.state === 'open' && i.issue.assignees.some((a) => a.toLowerCase() === login),
          )
    const horizon = dayOf(ctx.clock.now() + DUE_SOON_DAYS * 86_400_000)
    const pulls =
      needsConnection || login === ''
        ? []
        : data()
            .pulls.map((p) => ({ ...p, state: pullState(store, p) }))
            .filter((p) => seen(p) && p.state === 'open')
    const answer: MyWork = {
      assigned: [...mine].sort(newestIssue).slice(0, WORK_LIMIT).map(issueItem(store, ctx.clock.now())),
      review_requested: pulls
        .filter((p) => p.reviewers.includes(login))
        .sort(newestFirst)
        .slice(0, WORK_LIMIT)
        .map(pullItem(store, ctx.clock.now())),
      my_prs: pulls
        .filter((p) => p.author === login)
        .sort(newestFirst)
        .slice(0, WORK_LIMIT)
        .map(pullItem(store, ctx.clock.now())),
      due_soon: mine
        .filter((i) => i.issue.due_date !== null && i.issue.due_date <= horizon)
        .sort(byDue)
        .slice(0, WORK_LIMIT)
        .map(issueItem(store, ctx.clock.now())),
      needs_connection: needsConnection,
    }
    return ok(c, answer)
  })

  /** One page of `list` under the issue list's filters and sorts. */
  const issueListAnswer = (c: Context<Env>, access: Access, list: ReturnType<typeof storedIssues>): IssueList => {
    try {
      const found = queryIssues(store.state.issues, list, (k) => c.req.query(k), today())
      return {
        items: found.page.map((i) => issueListRecord(store, access, i, ctx.clock.now())),
        total: found.total,
        per_page: found.per_page,
        truncated: found.truncated,
      }
    } catch (e) {
      if (e instanceof IssueQueryError) throw bad(e.message)
      throw e
    }
  }

  api.get('/issues', (c) => {
    const { access } = requirePermission(c, 'projects.read')
    const projectId = c.req.query('project_id')
    const clientId = c.req.query('client_id')
    const all = c.req.query('all') === 'true'
    if (!projectId && !clientId && !all) throw bad('Give project_id, client_id or all=true.')
    if (projectId) {
      const p = store.state.projects.find((x) => x.id === projectId)
      if (!p || !canSeeProject(store, access, p)) throw notFound('Project not found.')
      if (p.repos.length > MAX_LISTED_REPOS)
        throw bad(`This project has more than ${MAX_LISTED_REPOS} repositories to list together.`, 'too_many_repos')
    }
    const visible = storedIssues(store).filter(
      (i) =>
        canSeeProject(store, access, i.project) &&
        (!projectId || i.project.id === projectId) &&
        (!clientId || i.project.client_id === clientId),
    )
    return ok(c, issueListAnswer(c, access, visible))
  })

  // The caller's assigned issues across every project they see, as an issue list with the list filters.
  api.get('/me/issues', (c) => {
    const { access, user } = requirePermission(c, 'projects.read')
    const login = user.gitea_login.toLowerCase()
    const mine = storedIssues(store).filter(
      (i) => canSeeProject(store, access, i.project) && login !== '' && i.issue.assignees.some((a) => a.toLowerCase() === login),
    )
    return ok(c, issueListAnswer(c, access, mine))
  })

  api.get('/ci/status', (c) => {
    const { access } = requirePermission(c, 'projects.read')
    const projectId = c.req.query('project_id')
    const projects = store.state.projects.filter((p) => canSeeProject(store, access, p) && (!projectId || p.id === projectId))
    if (projectId && projects.length === 0) throw notFound('Project not found.')
    const answer: CiRepoStatus[] = projects.flatMap((p) =>
      p.repos.map((r) => ({
        repo_id: r.id,
        full_name: r.full_name,
        default_branch: r.default_branch,
        workflows: ciWorkflows(store, r, ctx.clock.now()),
        project_id: p.id,
        project_name: p.name,
      })),
    )
    return ok(c, answer)
  })

  api.get('/hit-list', (c) => {
    const { user, company } = requirePermission(c, 'proposals.read')
    const status = c.req.query('status') || ''
    const priority = c.req.query('priority') || ''
    const owner = c.req.query('owner') || ''
    const search = (c.req.query('search') || '').trim().toLowerCase()
    if (owner !== '' && owner !== 'me') throw bad('owner: use me or leave it out')
    const list = data()
      .targets.filter((t) => t.company_id === company.id)
      .filter((t) =>
        status === '' || status === 'all' ? true : status === 'open' ? OPEN_TARGET.has(t.status) : t.status === status,
      )
      .filter((t) => priority === '' || t.priority === priority)
      .filter((t) => owner === '' || t.owner_id === user.id)
      .filter(
        (t) =>
          search === '' || [t.company_name, t.contact_name, t.sector, t.location].some((f) => f.toLowerCase().includes(search)),
      )
      .sort(
        (a, b) =>
          (a.next_action_date ?? '9999').localeCompare(b.next_action_date ?? '9999') ||
          a.company_name.localeCompare(b.company_name),
      )
    const day = today()
    return ok(
      c,
      list.map((t) => targetRecord(store, t, day)),
    )
  })
  return api
}
