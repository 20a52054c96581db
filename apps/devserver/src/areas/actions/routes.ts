// A project repository's Actions runs, jobs and logs, workflows, branches, commits and pull requests, and
// syncing or unlinking the repository.
import { type Context, Hono } from 'hono'
import type { CiWorkflow, RepoBranchInfo, RepoCommit, RepoPull } from '@quillbank/contract'
import { canSeeProject } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { requirePermission } from '../../core/session.ts'
import type { Store } from '../../core/store.ts'
import { GITEA_BASE } from '../../demo.ts'
import { HttpError, bad, body, intQuery, notFound, ok } from '../../lib/http.ts'
import { giteaNotConfigured } from '../gitea/state.ts'
import type { ProjectRec, RepoRec } from '../projects/state.ts'
import { ciSummary, reviewSummary } from '../pulls/state.ts'
import { pullChecks, seedPullRuns } from './checks.ts'
import { WORKFLOWS } from '../work/seed.ts'
import {
  fakeSha,
  jobLog,
  jobsAt,
  newJobs,
  type RepoActionsRec,
  type RunRec,
  runAt,
  schedule,
  seeded,
  tail,
  workflowPath,
} from './model.ts'

export const RUNS_PER_PAGE = 30
const MIN = 60_000
const HOUR = 60 * MIN
const ACTORS = ['dmitri', 'priya', 'olivia', 'quinn']
const TITLES = [
  'Fix the basket total rounding',
  'Bump dependencies',
  'Add the order history page',
  'Tidy the checkout copy',
  'Speed up the product search',
  'Merge pull request from feature branch',
  'Retry webhooks after a timeout',
  'Log slow queries',
]
const COMMIT_MESSAGES = [
  'Fix the basket total rounding\n\nAmounts were rounded per line instead of once.',
  'Bump dependencies',
  'Add the order history page',
  'Tidy the checkout copy',
  'Speed up the product search',
  'Retry webhooks after a timeout',
  'Log slow queries',
  'Keep the focus in dialogs',
  'Move the API client to its own module',
  'Test the refund path',
]

/** Branches of a repository: the issues area's (it creates them), else the Gitea model's. */
export function branchNames(store: Store, repo: RepoRec): string[] {
  const own = store.state.issues.repos.find((r) => r.id === repo.id)?.branches
  const names = own ?? store.state.gitea_server.repos.find((r) => r.full_name === repo.full_name)?.branches ?? []
  return [...new Set([repo.default_branch, ...names])]
}

/** The repository's Actions, made on first use: its workflows from the demo and a history of runs. */
export function actionsOf(store: Store, repo: RepoRec, now: number): RepoActionsRec {
  const s = store.state
  const have = s.actions[repo.id]
  if (have) return have
  const specs = WORKFLOWS.filter(([full]) => full === repo.full_name)
  // Workflows without an id in Gitea are named by their file.
  const workflows: CiWorkflow[] = specs.map(([, name], i) => ({
    id: i === 1 ? '' : String(100 + i),
    name,
    path: workflowPath(name),
  }))
  const rec: RepoActionsRec = { workflows, runs: [] }
  const r = seeded(repo.full_name)
  const branches = branchNames(store, repo)
  const nextId = () => s.actions_next_id++
  for (const [, name, conclusion, running, runNumber, completedH] of specs) {
    for (let k = 11; k >= 0; k--) {
      const latest = k === 0
      const ago = latest ? completedH * HOUR + 4 * MIN : completedH * HOUR + k * 5 * HOUR + r() * HOUR
      const failing = latest ? (conclusion === 'failure' ? 1 : null) : r() < 0.2 ? 0 : null
      const run = newRun(rec, name, nextId, r, failing, {
        run_number: runNumber - k,
        head_branch: latest || r() < 0.6 ? repo.default_branch : branches[Math.floor(r() * branches.length)]!,
        event: r() < 0.15 ? 'pull_request' : 'push',
        actor: ACTORS[Math.floor(r() * ACTORS.length)]!,
        title: TITLES[Math.floor(r() * TITLES.length)]!,
      })
      // Finished where the demo says so: the latest one ends `completedH` hours ago.
      const total = run.jobs.reduce((t, j) => t + j.planned_ms, 0)
      run.created = now - ago - total + 4 * MIN
      schedule(run.jobs, run.created)
    }
    if (running) {
      const run = newRun(rec, name, nextId, r, null, {
        run_number: runNumber + 1,
        head_branch: repo.default_branch,
        event: 'push',
        actor: 'dmitri',
        title: 'Keep the build cache between jobs',
      })
      for (const j of run.jobs) j.planned_ms = 20 * MIN
      run.created = now - 3 * MIN
      schedule(run.jobs, run.created)
    }
  }
  seedPullRuns(store, rec, repo.id, now)
  rec.runs.sort((a, b) => b.created - a.created)
  s.actions[repo.id] = rec
  return rec
}

function newRun(
  rec: RepoActionsRec,
  workflowName: string,
  nextId: () => number,
  r: () => number,
  failing: number | null,
  extra: Pick<RunRec, 'run_number' | 'head_branch' | 'event' | 'actor' | 'title'>,
): RunRec {
  const gid = nextId()
  const run: RunRec = {
    id: `run-${gid}`,
    gitea_run_id: gid,
    workflow: workflowPath(workflowName),
    head_sha: fakeSha(`${gid}`),
    created: 0,
    jobs: newJobs(workflowName, nextId, r, failing),
    ...extra,
  }
  rec.runs.push(run)
  return run
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store
  const now = () => ctx.clock.now()

  /** The repository, on a project the caller sees; Gitea must be set up for anything past the link. */
  function repoOf(c: Context<Env>, opts: { gitea?: boolean } = { gitea: true }) {
    const a = requirePermission(c, 'projects.read')
    const id = c.req.param('repoId')
    const project = store.state.projects.find((p) => p.repos.some((r) => r.id === id))
    if (!project || !canSeeProject(store, a.access, project)) throw notFound('Repository not found.')
    if (opts.gitea !== false && !store.state.settings.gitea_configured) throw giteaNotConfigured()
    const repo = project.repos.find((r) => r.id === id)!
    return { ...a, project, repo }
  }
  const actionsFor = (c: Context<Env>) => {
    const found = repoOf(c)
    return { ...found, actions: actionsOf(store, found.repo, now()) }
  }
  const runOf = (c: Context<Env>) => {
    const found = actionsFor(c)
    const run = found.actions.runs.find((r) => String(r.gitea_run_id) === c.req.param('runId'))
    if (!run) throw notFound('Run not found.')
    return { ...found, run }
  }
  /** Rerun, cancel and dispatch act in Gitea as the caller. */
  function mayRun(c: Context<Env>) {
    const { access, user } = requirePermission(c, 'projects.read')
    if (!access.permissions.has('projects.ci'))
      throw new HttpError(403, 'permission_denied', 'You do not have permission to do this.')
    const rec = store.state.gitea[user.id]
    if (!rec?.connected) throw new HttpError(403, 'gitea_not_connected', 'Connect your Gitea account to make changes.')
    // A lapsed connection is the caller's Gitea sign-in, not this server's: 403, so the client does not refresh its session.
    const lapsed = rec.reconnect_required || (rec.expires_at !== null && Date.parse(rec.expires_at) <= now())
    if (lapsed) throw new HttpError(403, 'gitea_reauth_required', 'Reconnect your Gitea account.')
    return user
  }
  const html = (repo: RepoRec) => `${GITEA_BASE}/${repo.full_name}`

  api.get('/project-repos/:repoId/runs', (c) => {
    const { actions, repo } = actionsFor(c)
    const branch = c.req.query('branch') ?? ''
    const status = c.req.query('status') ?? ''
    const page = intQuery(c, 'page', 1, 1, 10_000)
    const t = now()
    const runs = actions.runs
      .filter((r) => !branch || r.head_branch === branch)
      .map((r) => runAt(r, t, html(repo)))
      .filter((r) => {
        if (!status) return true
        const key = r.conclusion || r.status
        if (status === 'running') return key === 'in_progress'
        return key === status
      })
    return ok(c, runs.slice((page - 1) * RUNS_PER_PAGE, page * RUNS_PER_PAGE))
  })

  api.get('/project-repos/:repoId/runs/:runId/jobs', (c) => ok(c, jobsAt(runOf(c).run, now())))

  api.get('/project-repos/:repoId/jobs/:jobId/logs', (c) => {
    const { actions } = actionsFor(c)
    const id = Number(c.req.param('jobId'))
    const job = actions.runs.flatMap((r) => r.jobs).find((j) => j.id === id)
    if (!job) throw notFound('Job not found.')
    return c.text(tail(jobLog(job, now()), store.state.actions_log_limit))
  })

  api.post('/project-repos/:repoId/runs/:runId/rerun', (c) => {
    const { run } = runOf(c)
    mayRun(c)
    schedule(run.jobs, now())
    return ok(c, null)
  })

  api.post('/project-repos/:repoId/runs/:runId/rerun-failed', (c) => {
    const { run } = runOf(c)
    mayRun(c)
    const t = now()
    const failed = run.jobs.filter((j) => jobsAt({ ...run, jobs: [j] }, t)[0]!.conclusion === 'failure')
    if (failed.length === 0) throw new HttpError(409, 'gitea_conflict', 'This run has no failed jobs.')
    // The second attempt passes, as a flaky job does.
    for (const j of failed) j.outcome = 'success'
    schedule(failed, t)
    return ok(c, null)
  })

  api.post('/project-repos/:repoId/runs/:runId/cancel', (c) => {
    const { run, repo } = runOf(c)
    mayRun(c)
    const t = now()
    if (runAt(run, t, html(repo)).status === 'completed')
      throw new HttpError(409, 'gitea_conflict', 'This run has already finished.')
    for (const j of run.jobs) {
      const done = j.start !== null && j.start + j.planned_ms <= t
      if (!done && j.cancelled_at === null) j.cancelled_at = t
    }
    return ok(c, null)
  })

  api.get('/project-repos/:repoId/workflows', (c) => ok(c, actionsFor(c).actions.workflows))

  api.post('/project-repos/:repoId/workflows/:key/dispatch', async (c) => {
    const { actions, repo } = actionsFor(c)
    const user = mayRun(c)
    const key = c.req.param('key')
    const wf = actions.workflows.find((w) => (w.id || w.path.split('/').pop()) === key)
    if (!wf) throw notFound('Workflow not found.')
    const b = await body(c)
    const ref = typeof b.ref === 'string' ? b.ref.trim() : ''
    if (!ref) throw bad('ref: give a branch')
    if (!branchNames(store, repo).includes(ref)) throw bad(`ref: no branch ${JSON.stringify(ref)}`)
    let inputs: Record<string, string> | undefined
    if (b.inputs !== undefined) {
      if (!b.inputs || typeof b.inputs !== 'object' || Array.isArray(b.inputs)) throw bad('inputs: give an object of texts')
      inputs = {}
      for (const [k, v] of Object.entries(b.inputs)) {
        if (typeof v !== 'string' || k.trim() === '') throw bad('inputs: names must be non-empty and values texts')
        inputs[k] = v
      }
    }
    const t = now()
    const r = seeded(`${t}`)
    const nextId = () => store.state.actions_next_id++
    const number = Math.max(0, ...actions.runs.filter((x) => x.workflow === wf.path).map((x) => x.run_number)) + 1
    const run = newRun(actions, wf.name, nextId, r, null, {
      run_number: number,
      head_branch: ref,
      event: 'workflow_dispatch',
      actor: user.gitea_login || user.username,
      title: wf.name,
    })
    run.created = t
    if (inputs) run.inputs = inputs
    schedule(run.jobs, t + 2_000)
    actions.runs.sort((a, b2) => b2.created - a.created)
    return ok(c, null, undefined, 201)
  })

  api.get('/project-repos/:repoId/branches', (c) => {
    const { repo } = repoOf(c)
    const t = now()
    const data: RepoBranchInfo[] = branchNames(store, repo).map((name, i) => ({
      name,
      commit_sha: fakeSha(`${repo.full_name}:${name}`),
      date: new Date(t - (i + 1) * 3 * HOUR).toISOString(),
    }))
    return ok(c, data)
  })

  api.get('/project-repos/:repoId/commits', (c) => {
    const { repo } = repoOf(c)
    const branch = c.req.query('branch') || repo.default_branch
    if (!branchNames(store, repo).includes(branch)) throw notFound('Branch not found.')
    const r = seeded(`${repo.full_name}:${branch}`)
    const t = now()
    const data: RepoCommit[] = Array.from({ length: 25 }, (_, i) => {
      const sha = fakeSha(`${repo.full_name}:${branch}:${i}`)
      return {
        sha,
        message: COMMIT_MESSAGES[Math.floor(r() * COMMIT_MESSAGES.length)]!,
        author: ['Dmitri Volkov', 'Priya Nair', 'Olivia Bennett'][Math.floor(r() * 3)]!,
        date: new Date(t - (i + 1) * 2 * HOUR - Math.floor(r() * HOUR)).toISOString(),
        html_url: `${html(repo)}/commit/${sha}`,
      }
    })
    return ok(c, data)
  })

  api.get('/project-repos/:repoId/pulls', (c) => {
    const { repo } = repoOf(c)
    const state = c.req.query('state') || 'open'
    if (!['open', 'closed', 'all'].includes(state)) throw bad('state: use open, closed or all')
    // The pulls area keeps the pull requests; the list is theirs, newest first.
    const data: RepoPull[] = store.state.pulls.pulls
      .filter((p) => p.repo_id === repo.id)
      .sort((x, y) => y.issue.updated_at.localeCompare(x.issue.updated_at))
      .map((p) => ({
        number: p.number,
        title: p.issue.title,
        state: p.state,
        draft: p.draft,
        head: p.head_ref,
        base: p.base_ref,
        review: reviewSummary(p),
        ci: ciSummary(pullChecks(store, p, now())),
      }))
      .filter((p) => state === 'all' || (state === 'open' ? p.state === 'open' : p.state !== 'open'))
    return ok(c, data)
  })

  const writable = (c: Context<Env>, gitea: boolean) => {
    const found = repoOf(c, { gitea })
    if (!found.access.permissions.has('projects.write'))
      throw new HttpError(403, 'permission_denied', 'You do not have permission to do this.')
    return found
  }

  api.post('/project-repos/:repoId/sync', (c) => {
    const { repo } = writable(c, true)
    repo.last_synced_at = new Date(now()).toISOString()
    return ok(c, { last_synced_at: repo.last_synced_at })
  })

  api.delete('/project-repos/:repoId', (c) => {
    const { project, repo } = writable(c, false)
    unlink(store, project, repo.id)
    return ok(c, null)
  })

  return api
}

/** Off the project with its cached runs; nothing changes in Gitea. */
function unlink(store: Store, project: ProjectRec, repoId: string): void {
  project.repos = project.repos.filter((r) => r.id !== repoId)
  if (project.default_board?.project_repo_id === repoId) delete project.default_board
  delete store.state.actions[repoId]
  // CI incidents name the repository through the issues they opened.
  store.state.incidents = store.state.incidents.filter(
    (i) => !(i.kind === 'ci_failed' && i.issues.some((x) => x.project_repo_id === repoId)),
  )
}
