import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import { startServer } from './helpers.ts'

const ds = await startServer()
const tokens: Record<string, string> = {}
const as = (who: string, path: string, init: { method?: string; body?: unknown } = {}) =>
  ds.call(path, { ...init, token: tokens[who] })
const data = async (who: string, path: string) => (await as(who, path)).body.data
let repo = ''
let mobile = ''

beforeEach(async () => {
  await ds.dev.reset()
  for (const u of ['olivia', 'dmitri', 'quinn']) tokens[u] = (await ds.signIn(u)).access_token
  const list = (await data('olivia', '/projects')) as { name: string; repos: { id: string; full_name: string }[] }[]
  const all = list.flatMap((p) => p.repos)
  repo = all.find((r) => r.full_name === 'acme/storefront')!.id
  mobile = all.find((r) => r.full_name === 'acme/mobile-app')!.id
})

describe('actions runs', () => {
  it('lists runs newest first, 30 a page, filtered by branch and status', async () => {
    const runs = await data('olivia', `/project-repos/${repo}/runs`)
    // 24 of the history and 8 of the open pull requests' head commits.
    assert.equal(runs.length, 30)
    const ci = runs.find(
      (r: { workflow: string; head_branch: string }) => r.workflow.endsWith('ci.yml') && r.head_branch === 'main',
    )
    assert.deepEqual([ci.run_number, ci.conclusion], [412, 'failure'])
    const failed = await data('olivia', `/project-repos/${repo}/runs?status=failure`)
    assert.ok(failed.length > 0 && failed.every((r: { conclusion: string }) => r.conclusion === 'failure'))
    const main = await data('olivia', `/project-repos/${repo}/runs?branch=main`)
    assert.ok(main.every((r: { head_branch: string }) => r.head_branch === 'main'))
    assert.equal((await data('olivia', `/project-repos/${repo}/runs?page=2`)).length, 2)
  })

  it('a running job grows its duration and log with the clock, and cancelling stops it', async () => {
    const running = (await data('olivia', `/project-repos/${mobile}/runs?status=running`))[0]
    assert.equal(running.status, 'in_progress')
    const jobs = await data('olivia', `/project-repos/${mobile}/runs/${running.gitea_run_id}/jobs`)
    const log1 = (await as('olivia', `/project-repos/${mobile}/jobs/${jobs[0].id}/logs`)).body as string
    await ds.dev.clock({ advance: 60_000 })
    const log2 = (await as('olivia', `/project-repos/${mobile}/jobs/${jobs[0].id}/logs`)).body as string
    assert.ok(log2.length > log1.length && log2.startsWith(log1))
    assert.equal(
      (await as('quinn', `/project-repos/${mobile}/runs/${running.gitea_run_id}/cancel`, { method: 'POST' })).status,
      403,
    )
    assert.equal(
      (await as('dmitri', `/project-repos/${mobile}/runs/${running.gitea_run_id}/cancel`, { method: 'POST' })).status,
      200,
    )
    const after = (await data('olivia', `/project-repos/${mobile}/runs`)).find((r: { id: string }) => r.id === running.id)
    assert.deepEqual([after.status, after.conclusion], ['completed', 'cancelled'])
    assert.match(
      (await as('olivia', `/project-repos/${mobile}/jobs/${jobs[0].id}/logs`)).body as string,
      /The run was cancelled\.\n$/,
    )
  })

  it('rerunning the failed jobs runs them again and the run passes', async () => {
    const run = (await data('olivia', `/project-repos/${repo}/runs?branch=main&status=failure`))[0]
    const jobs = await data('olivia', `/project-repos/${repo}/runs/${run.gitea_run_id}/jobs`)
    const failing = jobs.find((j: { conclusion: string }) => j.conclusion === 'failure')
    assert.match((await as('olivia', `/project-repos/${repo}/jobs/${failing.id}/logs`)).body as string, /exit code 1\.\n$/)
    assert.equal(
      (await as('dmitri', `/project-repos/${repo}/runs/${run.gitea_run_id}/rerun-failed`, { method: 'POST' })).status,
      200,
    )
    const again = await data('olivia', `/project-repos/${repo}/runs/${run.gitea_run_id}/jobs`)
    assert.equal(again.find((j: { id: number }) => j.id === failing.id).status, 'in_progress')
    await ds.dev.clock({ advance: 10 * 60_000 })
    const done = (await data('olivia', `/project-repos/${repo}/runs`)).find((r: { id: string }) => r.id === run.id)
    assert.equal(done.conclusion, 'success')
    // Home's CI on main reads the same runs.
    const ci = (await data('olivia', '/ci/status')).find((r: { full_name: string }) => r.full_name === 'acme/storefront')
    assert.deepEqual(
      ci.workflows.map(
        (w: { workflow: string; conclusion: string; run_number: number }) => `${w.workflow} #${w.run_number}: ${w.conclusion}`,
      ),
      ['CI #412: success', 'Deploy preview #87: success'],
    )
  })

  it('dispatches a workflow by id or file name with inputs, on a known branch only', async () => {
    const workflows = await data('olivia', `/project-repos/${repo}/workflows`)
    assert.deepEqual(
      workflows.map((w: { id: string; path: string }) => [w.id, w.path]),
      [
        ['100', '.gitea/workflows/ci.yml'],
        ['', '.gitea/workflows/deploy-preview.yml'],
      ],
    )
    const send = (key: string, body: unknown) =>
      as('dmitri', `/project-repos/${repo}/workflows/${encodeURIComponent(key)}/dispatch`, { method: 'POST', body })
    assert.equal((await send('deploy-preview.yml', { ref: 'nope' })).status, 400)
    assert.equal((await send('deploy-preview.yml', { ref: ' main ', inputs: { env: 'staging' } })).status, 201)
    const newest = (await data('olivia', `/project-repos/${repo}/runs`))[0]
    assert.deepEqual(
      [newest.event, newest.head_branch, newest.workflow, newest.run_number, newest.status],
      ['workflow_dispatch', 'main', '.gitea/workflows/deploy-preview.yml', 88, 'waiting'],
    )
    assert.equal(
      (await as('quinn', `/project-repos/${repo}/workflows/100/dispatch`, { method: 'POST', body: { ref: 'main' } })).status,
      403,
    )
  })

  it('branches carry their commit, commits their author; pulls filter by state', async () => {
    const branches = await data('olivia', `/project-repos/${repo}/branches`)
    assert.equal(branches[0].name, 'main')
    assert.match(branches[0].commit_sha, /^[0-9a-f]{40}$/)
    const commits = await data('olivia', `/project-repos/${repo}/commits?branch=main`)
    assert.ok(commits.length >= 20 && commits[0].author && commits[0].html_url.includes('/commit/'))
    const open = await data('olivia', `/project-repos/${repo}/pulls?state=open`)
    assert.ok(open.length > 0 && open.every((p: { state: string; base: string }) => p.state === 'open' && p.base === 'main'))
    assert.equal((await as('olivia', `/project-repos/${repo}/pulls?state=bad`)).status, 400)
  })

  it('syncs and unlinks; without Gitea only unlinking works', async () => {
    assert.equal((await as('quinn', `/project-repos/${repo}/sync`, { method: 'POST' })).status, 403)
    const synced = await as('olivia', `/project-repos/${repo}/sync`, { method: 'POST' })
    assert.equal(synced.status, 200)
    const project = (await data('olivia', '/projects')).find((p: { repos: { id: string }[] }) =>
      p.repos.some((r) => r.id === repo),
    )
    const rec = project.repos.find((r: { id: string }) => r.id === repo)
    assert.deepEqual([rec.last_synced_at, rec.private], [synced.body.data.last_synced_at, true])
    await ds.dev.settings({ gitea_configured: false })
    assert.equal((await as('olivia', `/project-repos/${repo}/runs`)).status, 503)
    assert.equal((await as('olivia', `/project-repos/${repo}/sync`, { method: 'POST' })).status, 503)
    assert.equal((await as('olivia', `/project-repos/${repo}`, { method: 'DELETE' })).status, 200)
    const after = await data('olivia', `/projects/${project.id}`)
    assert.ok(!after.repos.some((r: { id: string }) => r.id === repo))
  })

  it('the scale fixture has 300 runs and a 5 MB log', async () => {
    await ds.dev.reset('actions-scale')
    tokens.olivia = (await ds.signIn('olivia')).access_token
    const pages = await Promise.all(
      Array.from({ length: 11 }, (_, i) => data('olivia', `/project-repos/${repo}/runs?page=${i + 1}`)),
    )
    assert.deepEqual(
      pages.map((p) => p.length),
      [30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 0],
    )
    const big = pages[0].find((r: { title: string }) => r.title === 'Big log: failed')
    const jobs = await data('olivia', `/project-repos/${repo}/runs/${big.gitea_run_id}/jobs`)
    const log = (await as('olivia', `/project-repos/${repo}/jobs/${jobs[1].id}/logs`)).body as string
    assert.ok(log.length > 5_000_000, String(log.length))
  })
})
