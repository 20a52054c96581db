// Pull request endpoints of a project repository, on the fake Gitea's pull requests.
import type { Context } from 'hono'
import { Hono } from 'hono'
import type { MergeMethod, PullCommit, PullRequest, PullReview, PullReviewState } from '@quillbank/contract'
import { canSeeProject, projectRole } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { companyAccess } from '../../core/session.ts'
import { GITEA_BASE } from '../../demo.ts'
import { HttpError, bad, body, forbidden, notFound, ok } from '../../lib/http.ts'
import { findIssue, findRepo, type Caller, type RepoIssuesRec } from '../issues/state.ts'
import { linkedRepoLabels } from '../projects/state.ts'
import { pullChecks } from '../actions/checks.ts'
import {
  changedFiles,
  closedIssues,
  fakeSha,
  findPull,
  headFiles,
  headSha,
  type PullRequestRec,
  type ReviewCommentRec,
} from './state.ts'

const METHODS: MergeMethod[] = ['merge', 'squash', 'rebase']
const EVENTS: Record<string, PullReviewState> = {
  comment: 'commented',
  approve: 'approved',
  request_changes: 'changes_requested',
}
const avatar = (login: string) => `${GITEA_BASE}/avatars/${login}`
const person = (login: string) => ({ login, avatar_url: avatar(login) })
const rejected = (message: string) => new HttpError(409, 'gitea_rejected', message)

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store
  const iso = () => new Date(ctx.clock.now()).toISOString()

  function pullOf(c: Context<Env>): { pull: PullRequestRec; repo: RepoIssuesRec; caller: Caller } {
    const { access, user } = companyAccess(c)
    const repo = findRepo(store.state.issues, c.req.param('repoId') ?? '')
    const project = repo && store.state.projects.find((p) => p.id === repo.project_id)
    if (!repo || !project || !access.permissions.has('projects.read') || !canSeeProject(store, access, project))
      throw notFound('Repository not found.')
    const pull = findPull(store.state.pulls, repo.id, Number(c.req.param('number')))
    if (!pull) throw notFound('Pull request not found.')
    const rec = store.state.gitea[user.id]
    const connected = store.state.settings.gitea_configured && !!rec?.connected && !rec.reconnect_required
    const caller: Caller = {
      login: user.gitea_login || user.username,
      gitea_id: user.gitea_user_id,
      role: access.scopeAll ? 'dev' : projectRole(access, project.id),
      can_write: access.permissions.has('projects.issues') && connected,
    }
    return { pull, repo, caller }
  }
  function mayWrite(caller: Caller) {
    if (caller.role === 'read') throw forbidden()
    if (!caller.can_write) throw forbidden('Connect your Gitea account to make changes.', 'gitea_not_connected')
  }
  function mustBeOpen(pull: PullRequestRec) {
    if (pull.state !== 'open') throw rejected('This pull request is closed.')
  }
  const touch = (pull: PullRequestRec) => {
    pull.issue.updated_at = iso()
    store.save()
  }

  function record(pull: PullRequestRec, repo: RepoIssuesRec): PullRequest {
    const head = headSha(pull)
    const { files } = changedFiles(pull)
    const labels = linkedRepoLabels(store.state, repo.id)
    return {
      number: pull.number,
      title: pull.issue.title,
      body: pull.issue.body,
      html_url: `${repo.html_url}/pulls/${pull.number}`,
      state: pull.state,
      draft: pull.draft,
      merged: pull.state === 'merged',
      merged_at: pull.merged_at,
      merged_by: pull.merged_by ? { login: pull.merged_by } : null,
      author: person(pull.issue.author.login),
      created_at: pull.issue.created_at,
      updated_at: pull.issue.updated_at,
      head: { ref: pull.head_ref, sha: head },
      base: { ref: pull.base_ref },
      commits: pull.commits.length,
      additions: files.reduce((n, f) => n + f.additions, 0),
      deletions: files.reduce((n, f) => n + f.deletions, 0),
      changed_files: files.length,
      mergeable: pull.state === 'open' && pull.mergeable,
      checks: pullChecks(store, pull, ctx.clock.now()),
      reviews: pull.reviews.map((r): PullReview => ({
        id: r.id,
        author: person(r.author),
        state: r.state,
        body: r.body,
        submitted_at: r.submitted_at,
        dismissed: r.dismissed,
        stale: r.commit_id !== head,
        comments: r.comments.map((x) => ({ ...x, author: person(x.author) })),
      })),
      requested_reviewers: pull.requested_reviewers.map(person),
      assignees: pull.issue.assignees.map(person),
      labels: pull.issue.labels.flatMap((n) => {
        const l = labels.find((x) => x.name === n)
        return l ? [{ id: l.id, name: l.name, color: l.color }] : []
      }),
      milestone: pull.milestone ? { title: pull.milestone } : null,
      project_id: pull.project_id,
    }
  }

  api.get('/project-repos/:repoId/pulls/:number', (c) => {
    const { pull, repo } = pullOf(c)
    return ok(c, record(pull, repo))
  })

  api.get('/project-repos/:repoId/pulls/:number/files', (c) => {
    const { pull } = pullOf(c)
    return ok(c, { ...changedFiles(pull), head_sha: headSha(pull) })
  })

  api.get('/project-repos/:repoId/pulls/:number/commits', (c) => {
    const { pull, repo } = pullOf(c)
    const list: PullCommit[] = pull.commits.map((x) => ({
      sha: x.sha,
      message: x.message,
      author: { login: x.author, name: x.name, avatar_url: avatar(x.author) },
      created_at: x.created_at,
      html_url: `${repo.html_url}/commit/${x.sha}`,
    }))
    return ok(c, list)
  })

  api.post('/project-repos/:repoId/pulls/:number/merge', async (c) => {
    const { pull, repo, caller } = pullOf(c)
    mayWrite(caller)
    if (caller.role !== 'dev') throw forbidden('Only developers on this project can merge.')
    const b = await body(c)
    const method = b.method as MergeMethod
    if (!METHODS.includes(method)) throw bad('method: use merge, squash or rebase')
    mustBeOpen(pull)
    if (pull.draft) throw rejected('This pull request is still a draft.')
    if (typeof b.head_sha === 'string' && b.head_sha && b.head_sha !== headSha(pull))
      throw rejected('The head branch was updated. Review the new commits and merge again.')
    if (!pull.mergeable) throw rejected('This pull request has conflicts with the base branch.')
    const title = typeof b.title === 'string' && b.title.trim() ? b.title.trim() : `${pull.issue.title} (#${pull.number})`
    const message = typeof b.message === 'string' ? b.message : ''
    const at = iso()
    // What lands on the base branch: one merge commit, one squashed commit, or the commits replayed.
    const sha = fakeSha(`${method}:${repo.id}#${pull.number}:${headSha(pull)}`)
    pull.merge = { method, sha, title, message }
    if (method === 'rebase') pull.commits = pull.commits.map((x, k) => ({ ...x, sha: fakeSha(`rebase:${x.sha}:${k}`) }))
    pull.state = 'merged'
    pull.merged_at = at
    pull.merged_by = caller.login
    pull.mergeable = false
    pull.issue.state = 'closed'
    pull.issue.timeline.push({ type: 'merged', actor: caller.login, detail: method, at })
    if (b.delete_branch === true) repo.branches = repo.branches.filter((x) => x !== pull.head_ref)
    for (const n of closedIssues(`${pull.issue.body}\n${message}`)) {
      const issue = findIssue(repo, n)
      if (!issue || issue.state === 'closed') continue
      issue.state = 'closed'
      issue.updated_at = at
      issue.timeline.push({ type: 'closed', actor: caller.login, detail: `#${pull.number}`, at })
    }
    touch(pull)
    return ok(c, { merged: true, sha })
  })

  api.post('/project-repos/:repoId/pulls/:number/reviewers', async (c) => {
    const { pull, repo, caller } = pullOf(c)
    mayWrite(caller)
    mustBeOpen(pull)
    const b = await body(c)
    const list = (k: string) => {
      const v = b[k] ?? []
      if (!Array.isArray(v) || v.some((x) => typeof x !== 'string')) throw bad(`${k}: must be a list of logins`)
      return v as string[]
    }
    const add = list('add')
    const remove = list('remove')
    for (const l of add) {
      if (!repo.assignees.some((a) => a.login === l)) throw bad(`add: ${l} cannot review in this repository`)
      if (l === pull.issue.author.login) throw bad('add: the author cannot review their own pull request')
    }
    pull.requested_reviewers = [
      ...pull.requested_reviewers.filter((l) => !remove.includes(l)),
      ...add.filter((l) => !pull.requested_reviewers.includes(l)),
    ]
    touch(pull)
    return ok(c, record(pull, repo))
  })

  api.post('/project-repos/:repoId/pulls/:number/reviews', async (c) => {
    const { pull, repo, caller } = pullOf(c)
    mayWrite(caller)
    mustBeOpen(pull)
    const b = await body(c)
    const state = EVENTS[String(b.event)]
    if (!state) throw bad('event: use comment, approve or request_changes')
    const text = typeof b.body === 'string' ? b.body.trim() : ''
    const raw = b.comments ?? []
    if (!Array.isArray(raw)) throw bad('comments: must be a list')
    if (state !== 'approved' && !text && raw.length === 0)
      throw bad('body: Add a summary or a line comment to send this verdict.')
    if (state !== 'commented' && caller.login.toLowerCase() === pull.issue.author.login.toLowerCase())
      throw rejected('You cannot approve or request changes on your own pull request.')
    const commit = typeof b.commit_id === 'string' && b.commit_id ? b.commit_id : headSha(pull)
    if (!pull.commits.some((x) => x.sha === commit)) throw bad('commit_id: not a commit of this pull request')
    const head = headFiles(pull).files
    const at = iso()
    const comments: ReviewCommentRec[] = raw.map((x: Record<string, unknown>, k: number) => {
      const path = String(x?.path ?? '')
      const line = Number(x?.line)
      const side = x?.side === 'old' ? 'old' : x?.side === 'new' ? 'new' : null
      const text = typeof x?.body === 'string' ? x.body.trim() : ''
      const source = side === 'old' ? pull.base[path] : head[path]
      if (!source || !side || !Number.isInteger(line) || line < 1)
        throw bad(`comments.${k}: no line ${String(x?.line)} on the ${String(x?.side)} side of ${path}`)
      const lines = source.split('\n')
      if (line > lines.length || !text)
        throw bad(`comments.${k}: no line ${line} on the ${side} side of ${path}, or an empty comment`)
      const from = Math.max(1, line - 3)
      const hunk = [
        `@@ -${from},${line - from + 1} +${from},${line - from + 1} @@`,
        ...lines.slice(from - 1, line - 1).map((l) => ` ${l}`),
        `${side === 'old' ? '-' : '+'}${lines[line - 1]}`,
      ]
      return {
        id: store.state.pulls.next_review_id * 1000 + k,
        author: caller.login,
        body: text,
        path,
        line,
        side,
        diff_hunk: hunk.join('\n'),
        created_at: at,
      }
    })
    const review = {
      id: store.state.pulls.next_review_id++,
      author: caller.login,
      state,
      body: text,
      submitted_at: at,
      commit_id: commit,
      dismissed: false,
      comments,
    }
    pull.reviews.push(review)
    // A verdict answers a review request.
    pull.requested_reviewers = pull.requested_reviewers.filter((l) => l !== caller.login)
    touch(pull)
    return ok(
      c,
      record(pull, repo).reviews.find((r) => r.id === review.id),
      undefined,
      201,
    )
  })

  return api
}

/** A new commit on the head branch (the control API's push): reviews made before it become stale; the caller starts its runs. */
export function pushCommit(
  pull: PullRequestRec,
  files: Record<string, string | null>,
  message: string,
  author: string,
  at: string,
): string {
  const sha = fakeSha(`push:${headSha(pull)}:${at}:${message}`)
  pull.commits.push({ sha, message, author, name: author, created_at: at, files })
  return sha
}
