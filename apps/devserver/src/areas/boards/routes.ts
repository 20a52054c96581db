// Board endpoints of the fake Gitea for both owners: /project-repos/{repoId}/boards and /clients/{clientId}/boards.
import { Hono, type Context } from 'hono'
import type { Env } from '../../core/context.ts'
import type { BoardTemplate, ProjectRole, RepoLabel } from '@quillbank/contract'
import { QX_LABELS, missingQxLabels } from '@quillbank/contract'
import {
  BoardError,
  boardView,
  createBoard,
  createColumn,
  deleteBoard,
  deleteColumn,
  findBoard,
  listBoards,
  moveCard,
  orderColumns,
  placeCard,
  putSettings,
  setDefaultColumn,
  updateColumn,
  type BoardIssues,
  type BoardOwner,
  type BoardRec,
  type BoardsState,
  type CardRef,
} from './state.ts'

export interface BoardRepo {
  id: string
  full_name: string
  html_url: string
}

/** What the boards area asks of the rest of the devserver; every lookup throws its own 404 when the caller cannot see the thing. */
export interface BoardsDeps {
  state(): BoardsState
  save(): void
  issues(): BoardIssues
  /** The caller's role in the repository's project. */
  repo(c: Context, repoId: string): { repo: BoardRepo; role: ProjectRole }
  /** The client's linked repositories with the caller's role in each. */
  client(c: Context, clientId: string): { htmlBase: string; repos: (BoardRepo & { role: ProjectRole })[] }
  /** `projects.issues` and a connected Gitea account. */
  canWriteIssues(c: Context): boolean
  can(c: Context, permission: string): boolean
  /** The bot account exists. */
  automation(): boolean
  labels(repoId: string): RepoLabel[]
  addLabels(repoId: string, labels: readonly { name: string; color: string }[]): void
  ok(c: Context, data: unknown, status?: 200 | 201): Response
  fail(status: number, code: string, message: string): Error
}

const num = (v: string) => {
  const n = Number(v)
  if (!Number.isInteger(n)) throw new BoardError(404, 'not_found', 'Not found.')
  return n
}

async function jsonBody(c: Context): Promise<Record<string, unknown>> {
  try {
    const b = (await c.req.json()) as unknown
    return b && typeof b === 'object' && !Array.isArray(b) ? (b as Record<string, unknown>) : {}
  } catch {
    return {}
  }
}

/** A client board's role: every repository's role folded the way the client does it. */
function clientRole(roles: ProjectRole[]): ProjectRole {
  if (roles.length === 0) return 'read'
  if (roles.every((r) => r === 'dev')) return 'dev'
  return roles.find((r) => r !== 'dev' && r !== 'read') ?? (roles.includes('dev') ? 'qa' : 'read')
}

export function boardRoutes(deps: BoardsDeps): Hono<Env> {
  const app = new Hono<Env>()
  const wrap =
    (fn: (c: Context) => Promise<Response> | Response) =>
    async (c: Context): Promise<Response> => {
      try {
        return await fn(c)
      } catch (e) {
        if (e instanceof BoardError) throw deps.fail(e.status, e.code, e.message)
        throw e
      }
    }

  interface Scope {
    owner: BoardOwner
    role: ProjectRole
    /** The caller's role in the project of a card's repository. */
    roleOf(repoId: string): ProjectRole | undefined
    repoOf(body: Record<string, unknown>): string
    htmlBase: string
  }

  const repoScope = (c: Context): Scope => {
    const { repo, role } = deps.repo(c, c.req.param('repoId')!)
    return { owner: { kind: 'repo', repo_id: repo.id }, role, roleOf: () => role, repoOf: () => repo.id, htmlBase: repo.html_url }
  }
  const clientScopeOf = (c: Context): Scope => {
    const { htmlBase, repos } = deps.client(c, c.req.param('clientId')!)
    return {
      owner: { kind: 'client', client_id: c.req.param('clientId')! },
      role: clientRole(repos.map((r) => r.role)),
      roleOf: (id) => repos.find((r) => r.id === id)?.role,
      repoOf: (body) => {
        const id = String(body['project_repo_id'] ?? '')
        if (!repos.some((r) => r.id === id))
          throw new BoardError(400, 'validation_failed', 'project_repo_id: not a repository of this client')
        return id
      },
      htmlBase,
    }
  }

  const writer = (c: Context) => {
    if (!deps.canWriteIssues(c)) throw new BoardError(403, 'gitea_not_connected', 'Connect your Gitea account to make changes')
  }
  const developer = (c: Context, s: Scope) => {
    writer(c)
    if (s.role !== 'dev') throw new BoardError(403, 'move_not_allowed', 'Only developers can move cards.')
  }

  const view = (s: Scope, b: BoardRec) =>
    boardView(b, deps.issues(), s.role, (ref: CardRef) => s.roleOf(ref.repo_id), deps.automation())

  for (const [prefix, scopeOf] of [
    ['/project-repos/:repoId/boards', repoScope],
    ['/clients/:clientId/boards', clientScopeOf],
  ] as const) {
    const board = (c: Context) => {
      const s = scopeOf(c)
      return { s, b: findBoard(deps.state(), s.owner, num(c.req.param('boardId')!)) }
    }
    const done = (c: Context, data: unknown = {}) => {
      deps.save()
      return deps.ok(c, data)
    }

    app.get(
      prefix,
      wrap((c) => {
        const s = scopeOf(c)
        const list = listBoards(deps.state(), s.owner)
        // A client without boards answers 404, as the server does.
        if (s.owner.kind === 'client' && list.length === 0) throw new BoardError(404, 'not_found', 'This client has no boards.')
        return deps.ok(c, list)
      }),
    )
    app.get(
      `${prefix}/:boardId`,
      wrap((c) => {
        const { s, b } = board(c)
        return deps.ok(c, view(s, b))
      }),
    )
    app.post(
      `${prefix}/:boardId/move`,
      wrap(async (c) => {
        const { s, b } = board(c)
        writer(c)
        const body = await jsonBody(c)
        const ref: CardRef = { repo_id: s.repoOf(body), number: Number(body['issue_number']) }
        if (!Number.isInteger(ref.number)) throw new BoardError(400, 'validation_failed', 'issue_number: is required')
        moveCard(
          b,
          ref,
          Number(body['column_id']),
          Number(body['sorting']),
          s.owner.kind === 'client' ? (s.roleOf(ref.repo_id) ?? 'read') : s.role,
          deps.issues(),
        )
        return done(c)
      }),
    )
    app.post(
      `${prefix}/:boardId/columns`,
      wrap(async (c) => {
        const { s, b } = board(c)
        developer(c, s)
        const col = createColumn(deps.state(), b, await jsonBody(c))
        deps.save()
        return deps.ok(c, { id: col.id, title: col.title, color: col.color, default: col.default, issues: [] }, 201)
      }),
    )
    app.post(
      `${prefix}/:boardId/columns/order`,
      wrap(async (c) => {
        const { s, b } = board(c)
        developer(c, s)
        orderColumns(b, (await jsonBody(c))['column_ids'])
        return done(c)
      }),
    )
    app.patch(
      `${prefix}/:boardId/columns/:columnId`,
      wrap(async (c) => {
        const { s, b } = board(c)
        developer(c, s)
        const col = updateColumn(b, num(c.req.param('columnId')!), await jsonBody(c))
        return done(c, { id: col.id, title: col.title, color: col.color, default: col.default })
      }),
    )
    app.delete(
      `${prefix}/:boardId/columns/:columnId`,
      wrap((c) => {
        const { s, b } = board(c)
        developer(c, s)
        deleteColumn(b, num(c.req.param('columnId')!))
        return done(c)
      }),
    )
    app.post(
      `${prefix}/:boardId/columns/:columnId/default`,
      wrap((c) => {
        const { s, b } = board(c)
        developer(c, s)
        setDefaultColumn(b, num(c.req.param('columnId')!))
        return done(c)
      }),
    )
    app.post(
      `${prefix}/:boardId/columns/:columnId/issues`,
      wrap(async (c) => {
        const { s, b } = board(c)
        writer(c)
        const body = await jsonBody(c)
        const repoId = s.repoOf(body)
        const ref = { repo_id: repoId, number: Number(body['issue_number']) }
        if (!deps.issues().card(ref)) throw new BoardError(404, 'not_found', 'Issue not found.')
        placeCard(b, ref, num(c.req.param('columnId')!), s.owner.kind === 'client' ? (s.roleOf(repoId) ?? 'read') : s.role)
        return done(c)
      }),
    )
    app.put(
      `${prefix}/:boardId/settings`,
      wrap(async (c) => {
        const { s, b } = board(c)
        writer(c)
        const body = await jsonBody(c)
        const automationFields = ['on_pr_opened_column_id', 'on_pr_merged_column_id', 'auto_add_opened_issues']
        if (!deps.automation() && automationFields.some((k) => Object.hasOwn(body, k)))
          throw new BoardError(409, 'gitea_rejected', 'Automation needs the bot account.')
        putSettings(b, body, s.role)
        deps.save()
        return deps.ok(c, view(s, b))
      }),
    )
  }

  const removeBoard = (scopeOf: (c: Context) => Scope, clientBoard: boolean) =>
    wrap((c) => {
      const s = scopeOf(c)
      developer(c, s)
      if (clientBoard && !deps.can(c, 'projects.write'))
        throw new BoardError(403, 'forbidden', 'You do not have permission to delete this board.')
      deleteBoard(deps.state(), s.owner, num(c.req.param('boardId')!))
      deps.save()
      return deps.ok(c, {})
    })
  app.delete('/project-repos/:repoId/boards/:boardId', removeBoard(repoScope, false))
  app.delete('/clients/:clientId/boards/:boardId/gitea', removeBoard(clientScopeOf, true))

  app.post(
    '/project-repos/:repoId/boards',
    wrap(async (c) => {
      const s = repoScope(c)
      writer(c)
      if (!deps.can(c, 'projects.write') && s.role !== 'dev')
        throw new BoardError(403, 'forbidden', 'You do not have permission to create boards here.')
      const body = await jsonBody(c)
      const title = typeof body['title'] === 'string' ? body['title'].trim() : ''
      if (!title) throw new BoardError(400, 'validation_failed', 'title: is required')
      if (title.length > 255) throw new BoardError(400, 'validation_failed', 'title: at most 255 characters')
      const template = (body['template'] ?? 'scrum') as BoardTemplate
      if (template !== 'scrum' && template !== 'kanban')
        throw new BoardError(400, 'validation_failed', 'template: must be scrum or kanban')
      const b = createBoard(deps.state(), s.owner, title, template, s.htmlBase)
      deps.save()
      return deps.ok(c, { id: b.id, title: b.title }, 201)
    }),
  )

  app.get(
    '/project-repos/:repoId/labels',
    wrap((c) => {
      const s = repoScope(c)
      return deps.ok(c, deps.labels(s.owner.kind === 'repo' ? s.owner.repo_id : ''))
    }),
  )
  app.get(
    '/project-repos/:repoId/labels/qx-status',
    wrap((c) => {
      const s = repoScope(c)
      return deps.ok(c, { missing: missingQxLabels(deps.labels(s.owner.kind === 'repo' ? s.owner.repo_id : '')) })
    }),
  )
  app.post(
    '/project-repos/:repoId/labels/apply-qx',
    wrap((c) => {
      const s = repoScope(c)
      developer(c, s)
      const repoId = s.owner.kind === 'repo' ? s.owner.repo_id : ''
      const missing = new Set(missingQxLabels(deps.labels(repoId)).map((m) => m.name))
      deps.addLabels(
        repoId,
        QX_LABELS.filter((l) => missing.has(l.name)),
      )
      deps.save()
      return deps.ok(c, { added: missing.size })
    }),
  )

  return app
}
