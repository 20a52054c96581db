// Issue endpoints of a project repository, on the fake Gitea's issues.
import { randomUUID } from 'node:crypto'
import { Hono, type Context } from 'hono'
import type { IssueDependencies, IssueDevelopment, IssueList, IssueTimelineEvent, RepoLabel } from '@quillbank/contract'
import {
  blocksOf,
  findIssue,
  findRepo,
  findRepoByName,
  issueRecord,
  newIssueRec,
  syncKindLabels,
  type Caller,
  type IssueRec,
  type IssuesData,
  type PullLinks,
  type RepoIssuesRec,
} from './state.ts'
import { createRenderer } from './render.ts'
import { IssueQueryError, queryIssues } from './query.ts'

export const MAX_ATTACHMENT_BYTES = 26_214_400
/** Attachment uploads may carry 25 MiB plus the multipart framing; the file's own size is checked by its bytes. */
export const ATTACHMENT_REQUEST_MAX = MAX_ATTACHMENT_BYTES + 1024 * 1024
export const ATTACHMENT_UPLOAD = /^\/api\/v1\/project-repos\/[^/]+\/issues\/\d+\/attachments$/
export const RENDER_BATCH_MAX = 50
const TYPES = ['bug', 'feature', 'task', 'chore']
const PRIORITIES = ['low', 'medium', 'high', 'urgent']
const POINTS = [1, 2, 3, 5, 8, 13, 21]

/** What the issues area needs from the rest of the server. */
export interface IssuesDeps {
  state: () => IssuesData
  now: () => number
  giteaBase: string
  /** The caller on the repository's project; throws the server's 401/403/404 itself. */
  caller: (c: Context, repo: RepoIssuesRec) => Caller
  /** Puts a new issue on a board column; false when it could not. */
  place?: (repo: RepoIssuesRec, issue: IssueRec, boardId: string, columnId: string, caller: Caller) => boolean
  saved?: () => void
  /** QA may edit issues that sit in the board's QA column. */
  qaMayEdit?: (repo: RepoIssuesRec, issue: IssueRec, caller: Caller) => boolean
  /** Errors as the server's envelope. */
  fail: (status: 400 | 403 | 404 | 409 | 413 | 415, code: string, message: string) => Error
  /** The repository's labels when another area keeps them (the boards area does); else the area's own. */
  labels?: (repoId: string) => RepoLabel[]
  /** Avatar address of a Gitea login. */
  avatar?: (login: string) => string
  /** A pull request's issue part (title, body, labels, assignees, comments), kept by the pulls area. */
  pullIssue?: (repo: RepoIssuesRec, number: number) => IssueRec | undefined
  /** The pull requests that work on an issue, kept by the pulls area; else the issue's own list. */
  pullLinks?: PullLinks
}

const SIGNATURES: [string, (b: Buffer) => boolean][] = [
  ['image/png', (b) => b.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))],
  ['image/jpeg', (b) => b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff],
  ['image/gif', (b) => b.subarray(0, 4).toString('latin1') === 'GIF8'],
  ['image/webp', (b) => b.subarray(0, 4).toString('latin1') === 'RIFF' && b.subarray(8, 12).toString('latin1') === 'WEBP'],
  ['video/mp4', (b) => b.subarray(4, 8).toString('latin1') === 'ftyp'],
  ['video/webm', (b) => b.subarray(0, 4).equals(Buffer.from([0x1a, 0x45, 0xdf, 0xa3]))],
]

/** The MIME type the bytes really are, among the accepted ones. */
export function sniffType(bytes: Buffer): string | null {
  return SIGNATURES.find(([, test]) => test(bytes))?.[0] ?? null
}

export function issuesRoutes(deps: IssuesDeps) {
  const app = new Hono()
  const render = createRenderer(deps.giteaBase)
  const iso = () => new Date(deps.now()).toISOString()
  const avatar = deps.avatar ?? ((login: string) => `${deps.giteaBase}/avatars/${login}`)
  const { fail } = deps

  function repoOf(c: Context) {
    const repo = findRepo(deps.state(), c.req.param('repoId') ?? '')
    if (!repo) throw fail(404, 'not_found', 'Repository not found.')
    return { repo, caller: deps.caller(c, repo) }
  }
  function issueOf(c: Context) {
    const { repo, caller } = repoOf(c)
    const n = Number(c.req.param('number'))
    const issue = findIssue(repo, n) ?? deps.pullIssue?.(repo, n)
    if (!issue) throw fail(404, 'not_found', 'Issue not found.')
    return { repo, caller, issue }
  }
  function mayWrite(caller: Caller) {
    if (caller.role === 'read') throw fail(403, 'forbidden', 'You do not have permission to do this.')
    if (!caller.can_write) throw fail(403, 'gitea_not_connected', 'Connect your Gitea account to make changes.')
  }
  const isAuthor = (caller: Caller, issue: IssueRec) =>
    caller.gitea_id !== null
      ? issue.author.id === caller.gitea_id
      : issue.author.login.toLowerCase() === caller.login.toLowerCase()
  async function json(c: Context): Promise<Record<string, unknown>> {
    try {
      const v = await c.req.json()
      if (v && typeof v === 'object' && !Array.isArray(v)) return v as Record<string, unknown>
    } catch {
      // fall through
    }
    throw fail(400, 'bad_request', 'The request body must be a JSON object.')
  }
  const ok = (c: Context, data: unknown, status: 200 | 201 = 200) => c.json({ data }, status)
  const touch = (issue: IssueRec) => {
    issue.updated_at = iso()
    deps.saved?.()
  }

  const labelsOf = (repo: RepoIssuesRec): RepoLabel[] => deps.labels?.(repo.id) ?? repo.labels
  const linksOf = (repo: RepoIssuesRec, issue: IssueRec) => deps.pullLinks?.(repo.id, issue.number) ?? issue.pulls
  const record = (repo: RepoIssuesRec, issue: IssueRec, detail = true) =>
    issueRecord(deps.state(), repo, issue, avatar, detail, labelsOf(repo), () => linksOf(repo, issue))

  function logEvent(issue: IssueRec, caller: Caller, type: string, detail = '') {
    issue.timeline.push({ type, actor: caller.login || null, detail, at: iso() })
  }

  /** Validates and applies the fields of a create or an update. */
  function applyFields(repo: RepoIssuesRec, issue: IssueRec, b: Record<string, unknown>, caller: Caller) {
    if ('title' in b) {
      const t = typeof b.title === 'string' ? b.title.trim() : ''
      if (!t) throw fail(400, 'validation_failed', 'title: Title is required.')
      if ([...t].length > 255) throw fail(400, 'validation_failed', 'title: at most 255 characters')
      if (t !== issue.title && issue.title) logEvent(issue, caller, 'renamed', `${issue.title} → ${t}`)
      issue.title = t
    }
    if ('body' in b) {
      if (typeof b.body !== 'string') throw fail(400, 'validation_failed', 'body: must be text')
      issue.body = b.body
    }
    if ('state' in b) {
      if (b.state !== 'open' && b.state !== 'closed') throw fail(400, 'validation_failed', 'state: use open or closed')
      if (b.state !== issue.state) logEvent(issue, caller, b.state === 'closed' ? 'closed' : 'reopened')
      issue.state = b.state
    }
    if ('type' in b) {
      if (b.type !== null && !TYPES.includes(String(b.type))) throw fail(400, 'validation_failed', 'type: unknown type')
      issue.type = (b.type as IssueRec['type']) ?? null
    }
    if ('priority' in b) {
      if (b.priority !== null && !PRIORITIES.includes(String(b.priority)))
        throw fail(400, 'validation_failed', 'priority: unknown priority')
      issue.priority = (b.priority as IssueRec['priority']) ?? null
    }
    if ('story_points' in b) {
      if (b.story_points !== null && !POINTS.includes(Number(b.story_points)))
        throw fail(400, 'validation_failed', 'story_points: use 1, 2, 3, 5, 8, 13 or 21')
      issue.story_points = b.story_points === null ? null : Number(b.story_points)
    }
    if ('due_date' in b) {
      if (b.due_date !== null && !/^\d{4}-\d{2}-\d{2}$/.test(String(b.due_date)))
        throw fail(400, 'validation_failed', 'due_date: use YYYY-MM-DD')
      issue.due_date = (b.due_date as string | null) ?? null
    }
    if ('assignees' in b) {
      if (!Array.isArray(b.assignees)) throw fail(400, 'validation_failed', 'assignees: must be a list of logins')
      const known = new Set(repo.assignees.map((a) => a.login))
      const next = [...new Set(b.assignees.map(String))]
      const unknown = next.find((l) => !known.has(l))
      if (unknown) throw fail(400, 'validation_failed', `assignees: ${unknown} cannot be assigned`)
      for (const l of next) if (!issue.assignees.includes(l)) logEvent(issue, caller, 'assigned', l)
      for (const l of issue.assignees) if (!next.includes(l)) logEvent(issue, caller, 'unassigned', l)
      issue.assignees = next
    }
    if ('labels' in b) {
      if (!Array.isArray(b.labels)) throw fail(400, 'validation_failed', 'labels: must be a list of label ids')
      const names = b.labels.map((id) => {
        const l = labelsOf(repo).find((x) => x.id === Number(id))
        if (!l) throw fail(400, 'validation_failed', `labels: no label ${String(id)}`)
        return l.name
      })
      const next = [...new Set(names)]
      for (const n of next) if (!issue.labels.includes(n)) logEvent(issue, caller, 'label_added', n)
      for (const n of issue.labels) if (!next.includes(n)) logEvent(issue, caller, 'label_removed', n)
      issue.labels = next
      // A type or priority label chosen by id wins over a stale field.
      const t = next.find((n) => n.startsWith('type/'))
      const p = next.find((n) => n.startsWith('priority/'))
      if (!('type' in b)) issue.type = t ? (t.slice(5) as IssueRec['type']) : null
      if (!('priority' in b)) issue.priority = p ? (p.slice(9) as IssueRec['priority']) : null
    }
    if ('type' in b || 'priority' in b || 'labels' in b) {
      const missing =
        ('type' in b && b.type && !labelsOf(repo).some((l) => l.name === `type/${String(b.type)}`)) ||
        ('priority' in b && b.priority && !labelsOf(repo).some((l) => l.name === `priority/${String(b.priority)}`))
      if (missing) throw fail(400, 'qx_labels_missing', 'Add the type and priority labels to this repository first.')
      syncKindLabels(repo, issue, labelsOf(repo))
    }
  }

  app.get('/project-repos/:repoId/issues', (c) => {
    const { repo } = repoOf(c)
    const listed = repo.issues.map((issue) => ({ repo, issue }))
    let found
    try {
      found = queryIssues(deps.state(), listed, (k) => (k === 'repo' ? undefined : c.req.query(k)), iso().slice(0, 10))
    } catch (e) {
      if (e instanceof IssueQueryError) throw fail(400, 'validation_failed', e.message)
      throw e
    }
    const answer: IssueList = {
      items: found.page.map((x) => record(repo, x.issue, false)),
      total: found.total,
      per_page: found.per_page,
      truncated: found.truncated,
    }
    return ok(c, answer)
  })

  app.post('/project-repos/:repoId/issues', async (c) => {
    const { repo, caller } = repoOf(c)
    mayWrite(caller)
    const b = await json(c)
    const at = iso()
    const issue = newIssueRec({
      number: repo.next_number++,
      author: { id: caller.gitea_id ?? 0, login: caller.login },
      created_at: at,
    })
    if (!('title' in b)) throw fail(400, 'validation_failed', 'title: Title is required.')
    if (caller.role !== 'dev') {
      delete b.story_points
      delete b.due_date
    }
    // A new issue is open; the fields of the body go through the same checks as an edit.
    const { state: _state, board_id: _board, column_id: _column, ...fields } = b
    applyFields(repo, issue, fields, caller)
    issue.timeline = []
    repo.issues.push(issue)
    let placed: boolean | undefined
    if (b.board_id !== undefined && b.column_id !== undefined)
      placed = deps.place ? deps.place(repo, issue, String(b.board_id), String(b.column_id), caller) : false
    deps.saved?.()
    return ok(c, placed === undefined ? record(repo, issue) : { ...record(repo, issue), placed }, 201)
  })

  app.get('/project-repos/:repoId/issues/:number', (c) => {
    const { repo, issue } = issueOf(c)
    return ok(c, record(repo, issue))
  })

  app.patch('/project-repos/:repoId/issues/:number', async (c) => {
    const { repo, caller, issue } = issueOf(c)
    mayWrite(caller)
    if (caller.role !== 'dev' && !isAuthor(caller, issue) && !(caller.role === 'qa' && deps.qaMayEdit?.(repo, issue, caller)))
      throw fail(403, 'not_issue_author', 'You can only edit issues you created.')
    const b = await json(c)
    const copy: IssueRec = structuredClone(issue)
    applyFields(repo, copy, b, caller)
    Object.assign(issue, copy)
    touch(issue)
    return ok(c, record(repo, issue))
  })

  app.get('/project-repos/:repoId/issues/:number/comments', (c) => ok(c, issueOf(c).issue.comments))

  app.post('/project-repos/:repoId/issues/:number/comments', async (c) => {
    const { caller, issue } = issueOf(c)
    mayWrite(caller)
    const b = await json(c)
    const text = typeof b.body === 'string' ? b.body : ''
    if (text.trim() === '') throw fail(400, 'validation_failed', 'body: A comment cannot be empty.')
    const s = deps.state()
    const at = iso()
    const comment = {
      id: s.next_comment_id++,
      body: text,
      author: { id: caller.gitea_id ?? 0, login: caller.login },
      created_at: at,
      updated_at: at,
    }
    issue.comments.push(comment)
    touch(issue)
    return ok(c, comment, 201)
  })

  app.get('/project-repos/:repoId/issues/:number/timeline', (c) => {
    const items: IssueTimelineEvent[] = issueOf(c).issue.timeline.map((e) => ({
      type: e.type,
      ...(e.actor ? { actor: { login: e.actor } } : {}),
      detail: e.detail,
      at: e.at,
    }))
    return ok(c, { items: [...items].reverse() })
  })

  app.get('/project-repos/:repoId/issues/:number/development', (c) => {
    const { repo, issue } = issueOf(c)
    const answer: IssueDevelopment = {
      branches: issue.branches.map((name) => ({ name, html_url: `${repo.html_url}/src/branch/${name}` })),
      pull_requests: linksOf(repo, issue).map((p) => ({ ...p, html_url: `${repo.html_url}/pulls/${p.number}` })),
      commits: issue.commits.map((x) => ({ ...x, html_url: `${repo.html_url}/commit/${x.sha}` })),
    }
    return ok(c, answer)
  })

  app.get('/project-repos/:repoId/branches', (c) =>
    ok(
      c,
      repoOf(c).repo.branches.map((name) => ({ name })),
    ),
  )

  app.post('/project-repos/:repoId/issues/:number/branch', async (c) => {
    const { repo, caller, issue } = issueOf(c)
    mayWrite(caller)
    if (caller.role !== 'dev') throw fail(403, 'forbidden', 'Only developers can create branches.')
    const b = await json(c)
    const name = typeof b.name === 'string' ? b.name.trim() : ''
    if (!name) throw fail(400, 'validation_failed', 'name: Branch name is required.')
    if (!/^[A-Za-z0-9._/-]+$/.test(name) || name.includes('..') || name.startsWith('/') || name.endsWith('/'))
      throw fail(400, 'validation_failed', 'name: not a valid branch name')
    const base = typeof b.base === 'string' && b.base ? b.base : repo.default_branch
    if (!repo.branches.includes(base)) throw fail(400, 'validation_failed', `base: no branch ${base}`)
    if (repo.branches.includes(name)) throw fail(409, 'branch_exists', 'A branch with that name already exists.')
    repo.branches.push(name)
    issue.branches.push(name)
    touch(issue)
    return ok(c, { name, ref_set: true }, 201)
  })

  function depRef(s: IssuesData, repo: RepoIssuesRec, full: string, number: number) {
    const r = full ? findRepoByName(s, full) : repo
    const i = r ? findIssue(r, number) : undefined
    return r && i
      ? { number, title: i.title, state: i.state, html_url: `${r.html_url}/issues/${number}`, repo_full_name: r.full_name }
      : null
  }

  app.get('/project-repos/:repoId/issues/:number/dependencies', (c) => {
    const { repo, issue } = issueOf(c)
    const s = deps.state()
    const answer: IssueDependencies = {
      blocked_by: issue.blocked_by.map((d) => depRef(s, repo, d.repo_full_name, d.number)).filter((x) => x !== null),
      blocks: blocksOf(s, repo, issue).map(({ repo: r, issue: i }) => ({
        number: i.number,
        title: i.title,
        state: i.state,
        html_url: `${r.html_url}/issues/${i.number}`,
        repo_full_name: r.full_name,
      })),
    }
    return ok(c, answer)
  })

  async function dependencyTarget(c: Context) {
    const { repo, caller, issue } = issueOf(c)
    mayWrite(caller)
    const b = await json(c)
    const number = Number(b.issue_number)
    if (!Number.isInteger(number) || number < 1) throw fail(400, 'validation_failed', 'issue_number: must be an issue number')
    const full = typeof b.repo_full_name === 'string' && b.repo_full_name ? b.repo_full_name : repo.full_name
    return { repo, issue, number, full }
  }

  app.post('/project-repos/:repoId/issues/:number/dependencies', async (c) => {
    const { repo, issue, number, full } = await dependencyTarget(c)
    const s = deps.state()
    if (full === repo.full_name && number === issue.number) throw fail(400, 'validation_failed', 'An issue cannot block itself.')
    if (!depRef(s, repo, full, number)) throw fail(404, 'not_found', 'The blocking issue was not found.')
    if (!issue.blocked_by.some((d) => (d.repo_full_name || repo.full_name) === full && d.number === number))
      issue.blocked_by.push({ repo_full_name: full, number })
    touch(issue)
    return ok(c, { ok: true }, 201)
  })

  app.delete('/project-repos/:repoId/issues/:number/dependencies', async (c) => {
    const { repo, issue, number, full } = await dependencyTarget(c)
    issue.blocked_by = issue.blocked_by.filter((d) => !((d.repo_full_name || repo.full_name) === full && d.number === number))
    touch(issue)
    return ok(c, { ok: true })
  })

  app.get('/project-repos/:repoId/assignees', (c) => ok(c, repoOf(c).repo.assignees))
  // Labels and their type/priority status are served by the boards area, from the same labels (deps.labels).

  app.post('/project-repos/:repoId/markdown', async (c) => {
    repoOf(c)
    const b = await json(c)
    if (!Array.isArray(b.texts) || b.texts.some((t) => typeof t !== 'string'))
      throw fail(400, 'validation_failed', 'texts: must be a list of markdown texts')
    if (b.texts.length > RENDER_BATCH_MAX) throw fail(400, 'validation_failed', `texts: at most ${RENDER_BATCH_MAX} at a time`)
    return ok(c, { html: (b.texts as string[]).map((t) => render(t)) })
  })

  app.post('/project-repos/:repoId/issues/:number/attachments', async (c) => {
    const { repo, caller } = issueOf(c)
    mayWrite(caller)
    let file: unknown
    try {
      file = (await c.req.parseBody())['file']
    } catch {
      throw fail(400, 'bad_request', 'Send the file as multipart form data in the field file.')
    }
    if (!(file instanceof File)) throw fail(400, 'validation_failed', 'file: attach a file')
    // The size that counts is what arrived, not what the request claimed.
    const bytes = Buffer.from(await file.arrayBuffer())
    if (bytes.length > MAX_ATTACHMENT_BYTES) throw fail(413, 'file_too_large', `${file.name} is over 25 MB`)
    const type = sniffType(bytes)
    if (!type) throw fail(415, 'unsupported_file_type', `${file.name} is not a supported type`)
    const id = randomUUID()
    const name = file.name || 'attachment'
    deps.state().attachments.push({ id, repo_id: repo.id, name, type, data: bytes.toString('base64'), size: bytes.length })
    deps.saved?.()
    return ok(c, { name, url: `${deps.giteaBase}/attachments/${id}` }, 201)
  })

  app.get('/project-repos/:repoId/attachments/:id', (c) => {
    const { repo } = repoOf(c)
    const a = deps.state().attachments.find((x) => x.id === c.req.param('id') && x.repo_id === repo.id)
    if (!a) throw fail(404, 'not_found', 'Attachment not found.')
    const bytes = Buffer.from(a.data, 'base64')
    return c.body(bytes, 200, {
      'Content-Type': a.type,
      'Content-Length': String(bytes.length),
      'Content-Disposition': `inline; filename="${a.name.replace(/["\\\r\n]/g, '_')}"`,
      'X-Content-Type-Options': 'nosniff',
      'Cache-Control': 'private, max-age=3600',
    })
  })

  return app
}
