import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { issuesRoutes, MAX_ATTACHMENT_BYTES } from '../src/areas/issues/routes.ts'
import { addRepoLabels, boardIssues, repoLabels, type Caller, type IssuesData } from '../src/areas/issues/state.ts'
import { seedIssuesData } from '../src/areas/issues/seed.ts'

const GITEA = 'https://gitea.test'
const PNG = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0])

class Fail extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(message)
  }
}

function area(callers: Record<string, Caller> = {}) {
  const repos = [
    { id: 'r1', project_id: 'p1', full_name: 'acme/shop', html_url: `${GITEA}/acme/shop`, default_branch: 'main' },
    { id: 'r2', project_id: 'p2', full_name: 'acme/api', html_url: `${GITEA}/acme/api`, default_branch: 'main' },
  ]
  const at = '2026-01-01T00:00:00.000Z'
  const issue = (repo: string, number: number, title: string) => ({
    repo,
    number,
    title,
    type: 'bug' as const,
    priority: 'high' as const,
    due_date: null,
    assignees: ['dev'],
    state: 'open' as const,
    created_at: at,
    updated_at: at,
    ci: 'none' as const,
  })
  const state: IssuesData = seedIssuesData(
    repos,
    [issue('acme/shop', 1, 'Broken cart'), issue('acme/shop', 2, 'Other'), issue('acme/api', 5, 'Stock API')],
    [],
    [
      { login: 'dev', gitea_id: 10, avatar_url: '' },
      { login: 'qa', gitea_id: 11, avatar_url: '' },
    ],
    Date.parse(at),
  )
  const app = issuesRoutes({
    state: () => state,
    now: () => Date.parse(at),
    giteaBase: GITEA,
    caller: (c) => callers[c.req.header('x-user') ?? 'dev'] ?? { login: 'dev', gitea_id: 10, role: 'dev', can_write: true },
    fail: (status, code, message) => new Fail(status, code, message),
  })
  app.onError((e, c) =>
    e instanceof Fail ? c.json({ error: e.message, code: e.code }, e.status as 400) : c.json({ error: String(e) }, 500),
  )
  const call = async (method: string, path: string, body?: unknown, user?: string) => {
    const init: RequestInit = { method, headers: { ...(user ? { 'x-user': user } : {}) } }
    if (body instanceof FormData) init.body = body
    else if (body !== undefined) {
      init.body = JSON.stringify(body)
      ;(init.headers as Record<string, string>)['content-type'] = 'application/json'
    }
    const res = await app.request(path, init)
    const type = res.headers.get('content-type') ?? ''
    const answer: any = type.includes('json') ? await res.json() : Buffer.from(await res.arrayBuffer())
    return { status: res.status, type, body: answer }
  }
  return { state, call }
}

describe('issues area', () => {
  it('renders markdown in order, with attachment markers and raw HTML left for the client to sanitise', async () => {
    const { call } = area()
    const r = await call('POST', '/project-repos/r1/markdown', {
      texts: ['**b**', `![shot](${GITEA}/attachments/ab-12)`, `[clip](${GITEA}/attachments/cd-34)`, '- [x] done'],
    })
    assert.equal(r.status, 200)
    const [b, img, link, task] = r.body.data.html as string[]
    assert.match(b!, /<strong>b<\/strong>/)
    assert.match(img!, /<img[^>]*data-quillbank-attachment="ab-12"/)
    assert.match(link!, /data-quillbank-open="cd-34"[^>]*data-quillbank-href="https:\/\/gitea.test\/attachments\/cd-34"/)
    assert.match(task!, /<input type="checkbox" disabled checked>/)
    const many = await call('POST', '/project-repos/r1/markdown', { texts: Array(51).fill('x') })
    assert.equal(many.status, 400)
  })

  it('stores attachments checked by their bytes and serves them with their type', async () => {
    const { call } = area()
    const form = (bytes: Buffer, name: string, type: string) => {
      const f = new FormData()
      f.append('file', new File([bytes], name, { type }))
      return f
    }
    const up = await call('POST', '/project-repos/r1/issues/1/attachments', form(PNG, 'shot.png', 'image/png'))
    assert.equal(up.status, 201)
    assert.equal(up.body.data.name, 'shot.png')
    const id = (up.body.data.url as string).split('/').pop()
    const got = await call('GET', `/project-repos/r1/attachments/${id}`)
    assert.equal(got.type, 'image/png')
    assert.deepEqual(got.body, PNG)
    assert.equal((await call('GET', `/project-repos/r2/attachments/${id}`)).status, 404)
    // Declared as an image, but the bytes are not one.
    const fake = await call('POST', '/project-repos/r1/issues/1/attachments', form(Buffer.from('<script>'), 'x.png', 'image/png'))
    assert.deepEqual([fake.status, fake.body.code], [415, 'unsupported_file_type'])
    const big = Buffer.alloc(MAX_ATTACHMENT_BYTES + 1)
    PNG.copy(big)
    const over = await call('POST', '/project-repos/r1/issues/1/attachments', form(big, 'big.png', 'image/png'))
    assert.deepEqual([over.status, over.body.error], [413, 'big.png is over 25 MB'])
  })

  it('links blockers across repositories and reports them on both sides', async () => {
    const { call } = area()
    assert.equal(
      (await call('POST', '/project-repos/r1/issues/1/dependencies', { issue_number: 5, repo_full_name: 'acme/api' })).status,
      201,
    )
    assert.equal((await call('POST', '/project-repos/r1/issues/1/dependencies', { issue_number: 2 })).status, 201)
    assert.equal((await call('POST', '/project-repos/r1/issues/1/dependencies', { issue_number: 1 })).status, 400)
    const deps = await call('GET', '/project-repos/r1/issues/1/dependencies')
    assert.deepEqual(
      deps.body.data.blocked_by.map((d: { repo_full_name: string; number: number }) => `${d.repo_full_name}#${d.number}`),
      ['acme/api#5', 'acme/shop#2'],
    )
    const other = await call('GET', '/project-repos/r2/issues/5/dependencies')
    assert.deepEqual(
      other.body.data.blocks.map((d: { number: number }) => d.number),
      [1],
    )
    assert.equal((await call('GET', '/project-repos/r1/issues/1')).body.data.blocked, true)
    await call('DELETE', '/project-repos/r1/issues/1/dependencies', { issue_number: 5, repo_full_name: 'acme/api' })
    assert.equal((await call('GET', '/project-repos/r1/issues/1/dependencies')).body.data.blocked_by.length, 1)
  })

  it('edits fields with the type label kept in step, and keeps the author rule', async () => {
    const { call } = area({ qa: { login: 'qa', gitea_id: 11, role: 'qa', can_write: true } })
    const r = await call('PATCH', '/project-repos/r1/issues/1', {
      type: 'feature',
      assignees: ['dev', 'qa'],
      due_date: '2026-02-03',
    })
    assert.equal(r.status, 200)
    const names = (r.body.data.labels as { name: string }[]).map((l) => l.name)
    assert.ok(names.includes('type/feature') && !names.includes('type/bug'))
    const timeline = await call('GET', '/project-repos/r1/issues/1/timeline')
    assert.deepEqual(timeline.body.data.items.map((e: { type: string }) => e.type).slice(0, 1), ['assigned'])
    const denied = await call('PATCH', '/project-repos/r1/issues/1', { title: 'x' }, 'qa')
    assert.deepEqual([denied.status, denied.body.code], [403, 'not_issue_author'])
    const comment = await call('POST', '/project-repos/r1/issues/1/comments', { body: 'QA can comment' }, 'qa')
    assert.equal(comment.status, 201)
    assert.equal(comment.body.data.author.login, 'qa')
  })

  it('creates an issue with its fields, open, without planning fields from non-developers', async () => {
    const { call } = area({ qa: { login: 'qa', gitea_id: 11, role: 'qa', can_write: true } })
    const made = await call(
      'POST',
      '/project-repos/r1/issues',
      { title: ' New one ', type: 'task', assignees: ['dev'], story_points: 5 },
      'qa',
    )
    assert.equal(made.status, 201)
    assert.deepEqual(
      [made.body.data.title, made.body.data.state, made.body.data.type, made.body.data.story_points, made.body.data.author.login],
      ['New one', 'open', 'task', null, 'qa'],
    )
    assert.ok((made.body.data.labels as { name: string }[]).some((l) => l.name === 'type/task'))
    assert.equal((await call('POST', '/project-repos/r1/issues', { title: '  ' })).status, 400)
    const listed = await call('GET', '/project-repos/r1/issues')
    assert.ok(listed.body.data.items.some((i: { title: string }) => i.title === 'New one'))
  })

  it('creates a branch once', async () => {
    const { call } = area()
    const first = await call('POST', '/project-repos/r1/issues/1/branch', { name: 'fix/1-broken-cart' })
    assert.deepEqual(first.body.data, { name: 'fix/1-broken-cart', ref_set: true })
    const again = await call('POST', '/project-repos/r1/issues/1/branch', { name: 'fix/1-broken-cart', base: 'main' })
    assert.deepEqual([again.status, again.body.code], [409, 'branch_exists'])
    const dev = await call('GET', '/project-repos/r1/issues/1/development')
    assert.deepEqual(
      dev.body.data.branches.map((b: { name: string }) => b.name),
      ['fix/1-broken-cart'],
    )
  })

  it('gives a board its cards from the same issues, and closes them through a move', async () => {
    const { state, call } = area()
    const board = boardIssues(
      state,
      () => '',
      () => '2026-01-02T00:00:00.000Z',
    )
    const card = board.card({ repo_id: 'r1', number: 1 })!
    assert.equal(card.title, 'Broken cart')
    assert.ok(!('body' in card) && !('project_repo_id' in card))
    board.setState({ repo_id: 'r1', number: 1 }, 'closed')
    assert.equal((await call('GET', '/project-repos/r1/issues/1')).body.data.state, 'closed')
    assert.equal(board.card({ repo_id: 'r1', number: 99 }), undefined)
    addRepoLabels(state, 'r2', [
      { name: 'frontend', color: '#000000' },
      { name: 'brand-new', color: '#123456' },
    ])
    assert.equal(repoLabels(state, 'r2').filter((l) => l.name === 'frontend').length, 1)
    assert.equal(repoLabels(state, 'r2').find((l) => l.name === 'brand-new')?.color, '123456')
  })
})
