import { Hono } from 'hono'
import type { BoardTemplate } from '@quillbank/contract'
import { canSeeClient } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { requirePermission } from '../../core/session.ts'
import { GITEA_BASE } from '../../demo.ts'
import { HttpError, bad, body, notFound, ok, str } from '../../lib/http.ts'
import { createBoard, listBoards, type BoardOwner } from '../boards/state.ts'

// Client boards are Gitea organisation boards shown on a client's dashboard. A board unlinked from every
// dashboard stays in the organisation, where it can be linked again.
const orgPool = (companyId: string): BoardOwner => ({ kind: 'client', client_id: `org:${companyId}` })

export function clientBoardRoutes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store

  function giteaWriter(userId: string) {
    const g = store.state.gitea[userId]
    if (!g?.connected || g.reconnect_required)
      throw new HttpError(403, 'gitea_not_connected', 'Connect your Gitea account to make changes')
  }

  function client(c: Parameters<typeof requirePermission>[0]) {
    const a = requirePermission(c, 'projects.write')
    const rec = store.state.clients.find((x) => x.id === c.req.param('id'))
    if (!rec || !canSeeClient(a.access, rec)) throw notFound('Client not found.')
    return { ...a, rec }
  }

  api.get('/gitea/org-boards', (c) => {
    const { company } = requirePermission(c, 'projects.write')
    return ok(c, listBoards(store.state, orgPool(company.id)))
  })

  api.post('/clients/:id/boards', async (c) => {
    const { rec, user, company } = client(c)
    giteaWriter(user.id)
    const b = await body(c)
    const owner: BoardOwner = { kind: 'client', client_id: rec.id }
    if (b['board_id'] !== undefined) {
      const id = Number(b['board_id'])
      const pool = orgPool(company.id)
      const board = store.state.boards.find(
        (x) => x.id === id && x.owner.kind === 'client' && x.owner.client_id === (pool as { client_id: string }).client_id,
      )
      if (!board) throw bad('board_id: not an organization board')
      board.owner = owner
      store.save()
      return ok(c, { id: board.id, title: board.title })
    }
    const title = str(b, 'title', { max: 255 })
    if (!title) throw bad('title: Title is required.')
    const template = (b['template'] ?? 'scrum') as BoardTemplate
    if (template !== 'scrum' && template !== 'kanban') throw bad('template: must be scrum or kanban')
    const board = createBoard(store.state, owner, title, template, `${GITEA_BASE}/org/brightforge`)
    store.save()
    return ok(c, { id: board.id, title: board.title }, undefined, 201)
  })

  api.delete('/clients/:id/boards/:boardId', (c) => {
    const { rec, company } = client(c)
    const id = Number(c.req.param('boardId'))
    const board = store.state.boards.find((x) => x.id === id && x.owner.kind === 'client' && x.owner.client_id === rec.id)
    if (!board) throw notFound('Board not found.')
    board.owner = orgPool(company.id)
    store.save()
    return ok(c, null)
  })

  return api
}
