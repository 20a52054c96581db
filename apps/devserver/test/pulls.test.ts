import assert from 'node:assert/strict'
import { before, describe, it } from 'node:test'
import { changedFiles, closedIssues, type PullRequestRec } from '../src/areas/pulls/state.ts'
import { scalePull, SCALE_PULL } from '../src/areas/pulls/seed.ts'
import { startServer } from './helpers.ts'

const ds = await startServer()
const tokens: Record<string, string> = {}
let repo = ''
const as = (who: string) => ({ token: tokens[who] })
const pull = (n: number, tail = '') => `/project-repos/${repo}/pulls/${n}${tail}`

before(async () => {
  for (const u of ['olivia', 'dmitri']) tokens[u] = (await ds.signIn(u)).access_token
  const state = (await ds.call('/__dev/state')).body
  repo = state.pulls.pulls.find((p: PullRequestRec) => p.number === 226).repo_id
})

describe('pull request model', () => {
  it('diffs real file texts: added, modified, deleted and renamed files with line counts', () => {
    const p = {
      base: { 'a.ts': 'one\ntwo\nthree\n', 'gone.ts': 'x\n', 'old.ts': 'keep\n' },
      commits: [
        {
          sha: 's1',
          message: 'm',
          author: 'a',
          name: 'A',
          created_at: '',
          files: { 'a.ts': 'one\n2\nthree\nfour\n', 'gone.ts': null, 'new.ts': 'n\n' },
          renames: { 'moved.ts': 'old.ts' },
        },
      ],
    } as unknown as PullRequestRec
    const { files } = changedFiles(p)
    const by = Object.fromEntries(files.map((f) => [f.path, f]))
    assert.deepEqual(Object.keys(by).sort(), ['a.ts', 'gone.ts', 'moved.ts', 'new.ts'])
    assert.deepEqual([by['a.ts']!.status, by['a.ts']!.additions, by['a.ts']!.deletions], ['modified', 2, 1])
    assert.match(by['a.ts']!.patch, /^@@ -1,3 \+1,4 @@\n one\n-two\n\+2\n three\n\+four\n$/)
    assert.deepEqual(
      [by['gone.ts']!.status, by['new.ts']!.status, by['moved.ts']!.status, by['moved.ts']!.previous_path],
      ['deleted', 'added', 'renamed', 'old.ts'],
    )
  })

  it('the scale fixture has 60 files and 6,000 changed lines', () => {
    const { files } = changedFiles(scalePull('r', 'p', { id: 1, login: 'dev' }, 'Dev', () => '', 0))
    assert.equal(files.length, SCALE_PULL.files)
    assert.equal(
      files.reduce((n, f) => n + f.additions + f.deletions, 0),
      SCALE_PULL.lines,
    )
  })

  it('reads closing keywords', () => {
    assert.deepEqual(closedIssues('Closes #12, fixes #3 and resolved #7; see #9'), [12, 3, 7])
  })
})

describe('pull request routes', () => {
  it('serves the pull request, its files and commits; its title and comments are its issue’s', async () => {
    const r = await ds.call(pull(226), as('olivia'))
    assert.equal(r.status, 200)
    const p = r.body.data
    assert.equal(p.state, 'open')
    assert.equal(p.head.sha.length, 40)
    assert.ok(p.checks.length > 0 && p.changed_files > 0)
    const files = (await ds.call(pull(226, '/files'), as('olivia'))).body.data
    assert.equal(files.head_sha, p.head.sha)
    assert.equal(
      files.files.reduce((n: number, f: { additions: number }) => n + f.additions, 0),
      p.additions,
    )
    assert.equal((await ds.call(pull(226, '/commits'), as('olivia'))).body.data.length, p.commits)
    assert.equal(
      (await ds.call(`/project-repos/${repo}/issues/226`, { ...as('olivia'), method: 'PATCH', body: { title: 'Renamed' } }))
        .status,
      200,
    )
    assert.equal(
      (await ds.call(`/project-repos/${repo}/issues/226/comments`, { ...as('olivia'), method: 'POST', body: { body: 'Hi' } }))
        .status,
      201,
    )
    assert.equal((await ds.call(pull(226), as('olivia'))).body.data.title, 'Renamed')
    assert.equal((await ds.call(pull(9999), as('olivia'))).status, 404)
  })

  it('reviews: empty verdicts are refused, line comments carry their hunk, a push makes them stale', async () => {
    const bad = await ds.call(pull(231, '/reviews'), {
      ...as('olivia'),
      method: 'POST',
      body: { event: 'request_changes', body: '', comments: [] },
    })
    assert.equal(bad.status, 400)
    const files = (await ds.call(pull(231, '/files'), as('olivia'))).body.data
    const path = files.files[0].path
    const r = await ds.call(pull(231, '/reviews'), {
      ...as('olivia'),
      method: 'POST',
      body: { event: 'comment', body: '', commit_id: files.head_sha, comments: [{ path, line: 2, side: 'new', body: 'Why?' }] },
    })
    assert.equal(r.status, 201)
    assert.match(r.body.data.comments[0].diff_hunk, /\n\+.*$/)
    assert.equal(r.body.data.stale, false)
    assert.equal((await ds.call(`/__dev/pulls/${repo}/231/push`, { method: 'POST', body: {} })).status, 200)
    const after = (await ds.call(pull(231), as('olivia'))).body.data
    assert.equal(after.reviews.find((x: { id: number }) => x.id === r.body.data.id).stale, true)
  })

  it('merging with each method changes the model; a stale head and a second merge are refused; "Closes #N" closes the issue', async () => {
    const head = (n: number) => ds.call(pull(n), as('olivia')).then((r) => r.body.data.head.sha as string)
    const stale = await ds.call(pull(226, '/merge'), {
      ...as('olivia'),
      method: 'POST',
      body: { method: 'merge', title: 't', message: '', delete_branch: false, head_sha: 'f'.repeat(40) },
    })
    assert.equal(stale.status, 409)
    const before = await head(226)
    const m = await ds.call(pull(226, '/merge'), {
      ...as('olivia'),
      method: 'POST',
      body: { method: 'squash', title: 't', message: '', delete_branch: true, head_sha: before },
    })
    assert.equal(m.status, 200)
    const p = (await ds.call(pull(226), as('olivia'))).body.data
    assert.deepEqual([p.state, p.merged, p.merged_by.login], ['merged', true, 'olivia'])
    assert.equal((await ds.call(`/project-repos/${repo}/issues/218`, as('olivia'))).body.data.state, 'closed')
    const dev = (await ds.call(`/project-repos/${repo}/issues/218/development`, as('olivia'))).body.data
    assert.equal(dev.pull_requests.find((x: { number: number }) => x.number === 226).state, 'merged')
    assert.equal((await ds.call(pull(226, '/merge'), { ...as('olivia'), method: 'POST', body: { method: 'merge' } })).status, 409)
    const commits = (await ds.call(pull(231, '/commits'), as('olivia'))).body.data.map((c: { sha: string }) => c.sha)
    assert.equal(
      (
        await ds.call(pull(231, '/merge'), {
          ...as('olivia'),
          method: 'POST',
          body: { method: 'rebase', title: 't', message: '', delete_branch: false, head_sha: await head(231) },
        })
      ).status,
      200,
    )
    const rebased = (await ds.call(pull(231, '/commits'), as('olivia'))).body.data.map((c: { sha: string }) => c.sha)
    assert.notDeepEqual(rebased, commits)
    const work = (await ds.call('/me/work', as('olivia'))).body.data
    assert.ok(!work.review_requested.some((x: { number: number }) => x.number === 231))
  })
})

describe('checks are the runs of the head commit', () => {
  it('rerunning or cancelling the run changes the check, the issue link and the list; a push starts new runs; latest runs follow', async () => {
    await ds.dev.reset()
    for (const u of ['olivia', 'dmitri']) tokens[u] = (await ds.signIn(u)).access_token
    const checks = async (n: number) =>
      (await ds.call(pull(n), as('olivia'))).body.data.checks as {
        workflow: string
        status: string
        conclusion: string | null
        run: { gitea_run_id: number; head_sha: string }
      }[]
    const ci = async (n: number) =>
      (await ds.call(`/project-repos/${repo}/pulls?state=all`, as('olivia'))).body.data.find(
        (p: { number: number }) => p.number === n,
      ).ci
    const failed = (await checks(233)).find((c) => c.conclusion === 'failure')!
    assert.equal(await ci(233), 'failure')
    const head = (await ds.call(pull(233), as('olivia'))).body.data.head.sha
    assert.equal(failed.run.head_sha, head)
    assert.equal(
      (await ds.call(`/project-repos/${repo}/runs/${failed.run.gitea_run_id}/rerun-failed`, { ...as('dmitri'), method: 'POST' }))
        .status,
      200,
    )
    assert.deepEqual(
      (await checks(233)).map((c) => [c.workflow.split('/').pop(), c.status]),
      [
        ['ci.yml', 'in_progress'],
        ['lint.yml', 'completed'],
      ],
    )
    assert.equal(await ci(233), 'pending')
    await ds.dev.clock({ advance: 5 * 60_000 })
    assert.equal(await ci(233), 'success')
    const mine = (await ds.call('/me/work', as('dmitri'))).body.data.my_prs.find((p: { number: number }) => p.number === 233)
    assert.equal(mine.ci, 'success')

    // The running check of #231 cancelled from the run sheet.
    const running = (await checks(231)).find((c) => c.status === 'in_progress')!
    assert.equal(
      (await ds.call(`/project-repos/${repo}/runs/${running.run.gitea_run_id}/cancel`, { ...as('dmitri'), method: 'POST' }))
        .status,
      200,
    )
    assert.equal((await checks(231)).find((c) => c.workflow === running.workflow)!.conclusion, 'cancelled')

    assert.equal((await ds.call(`/__dev/pulls/${repo}/226/push`, { method: 'POST', body: {} })).status, 200)
    assert.deepEqual(
      (await checks(226)).map((c) => c.status),
      ['in_progress', 'in_progress'],
    )

    // The repository's latest run is main's newest: rerunning the failed one makes it run again.
    const latest = async () =>
      (
        (await ds.call('/projects', as('olivia'))).body.data as {
          repos: { id: string; latest_run?: { status: string; conclusion: string | null } }[]
        }[]
      )
        .flatMap((p) => p.repos)
        .find((r) => r.id === repo)!.latest_run
    assert.deepEqual(await latest(), { ...(await latest()), status: 'completed' })
    const main = (await ds.call(`/project-repos/${repo}/runs?branch=main`, as('olivia'))).body.data[0]
    assert.equal(
      (await ds.call(`/project-repos/${repo}/runs/${main.gitea_run_id}/rerun`, { ...as('dmitri'), method: 'POST' })).status,
      200,
    )
    assert.deepEqual([(await latest())!.status, (await latest())!.conclusion], ['in_progress', null])
  })
})
