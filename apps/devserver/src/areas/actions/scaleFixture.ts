// The benchmark fixture: one repository with 300 runs, a finished job with a 5 MB log and a running one
// whose log grows towards that size.
import type { State } from '../index.ts'
import { Store } from '../../core/store.ts'
import { actionsOf } from './routes.ts'
import { newJobs, schedule, seeded, workflowPath } from './model.ts'

export const SCALE_RUNS = 300
/** Lines of about 75 bytes: a little over 5 MB. */
export const BIG_LOG_LINES = 70_000
export const SCALE_REPO = 'acme/storefront'

export function withScaleRuns(state: State, now: number): State {
  const store = new Store(state, null)
  const repo = state.projects.flatMap((p) => p.repos).find((r) => r.full_name === SCALE_REPO)
  if (!repo) return state
  const rec = actionsOf(store, repo, now)
  const r = seeded('scale')
  const nextId = () => state.actions_next_id++
  const top = Math.max(...rec.runs.map((x) => x.run_number))
  const extra = SCALE_RUNS - rec.runs.length
  for (let i = 0; i < extra; i++) {
    const gid = nextId()
    const jobs = newJobs('CI', nextId, r, r() < 0.15 ? 1 : null)
    const created = now - (i + 2) * 40 * 60_000
    schedule(jobs, created)
    rec.runs.push({
      id: `run-${gid}`,
      gitea_run_id: gid,
      title: `Scale run ${i + 1}`,
      workflow: workflowPath('CI'),
      run_number: top - 20 - i,
      head_branch: 'main',
      head_sha: `${gid}`.padStart(40, 'a'),
      event: 'push',
      actor: 'dmitri',
      created,
      jobs,
    })
  }
  const big = (title: string, number: number, agoOf: (firstJobMs: number) => number, running: boolean) => {
    const gid = nextId()
    const jobs = newJobs('CI', nextId, r, running ? null : 1)
    const job = jobs[1]!
    job.log_lines = BIG_LOG_LINES
    job.planned_ms = running ? 30 * 60_000 : 10 * 60_000
    const ago = agoOf(jobs[0]!.planned_ms)
    schedule(jobs, now - ago)
    rec.runs.unshift({
      id: `run-${gid}`,
      gitea_run_id: gid,
      title,
      workflow: workflowPath('CI'),
      run_number: number,
      head_branch: 'main',
      head_sha: `${gid}`.padStart(40, 'b'),
      event: 'push',
      actor: 'priya',
      created: now - ago,
      jobs,
    })
  }
  big('Big log: failed', top + 1, () => 40 * 60_000, false)
  // Starts with its first job done and the second 90 % through, so its log is near 5 MB and still growing.
  big('Big log: running', top + 2, (first) => first + 27 * 60_000, true)
  rec.runs.length = SCALE_RUNS
  state.actions_log_limit = 8 * 1024 * 1024
  return state
}
