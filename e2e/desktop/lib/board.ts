// A project board opened in the shell, what the page sends for moves, and what the server keeps.
import type { App } from './app.ts'
import { waitUntil, type StartedDevserver } from '@quillbank/testkit'

export interface BoardPage {
  projectId: string
  /** The signed-in user's token, for reading the server's side. */
  token: string
  /** The bodies of the move requests the page sent since captureMoves. */
  moves(): Promise<unknown[]>
}

interface Named {
  id: string
  name: string
}

/** Signs `user` in through the keychain service, opens the project's board and waits for its columns. */
export async function openBoard(app: App, server: StartedDevserver, user: string, project: string): Promise<BoardPage> {
  const tokens = await server.signIn(user)
  const list = (await server.call<{ data: Named[] }>('/projects', { token: tokens.access_token })).body.data
  const projectId = list.find((p) => p.name === project)!.id
  await app.call('TokenService', 'Save', JSON.stringify({ access_token: tokens.access_token, refresh_token: tokens.refresh_token }))
  await app.browser.execute(() => location.reload())
  await app.waitForPage()
  await app.browser.execute((id: string) => void (location.hash = `#/projects/${id}/board`), projectId)
  await waitUntil(
    () => app.browser.execute(() => document.querySelectorAll('[data-column-id] li[data-card-key]').length > 0) as Promise<boolean>,
    30_000,
    'the board with its cards',
  )
  return {
    projectId,
    token: tokens.access_token,
    moves: async () => (await app.browser.execute(() => (window as unknown as { __qbMoves?: unknown[] }).__qbMoves ?? [])) as unknown[],
  }
}

/** From now on, records the JSON body of every board move the page sends (the client calls the global fetch). */
export async function captureMoves(app: App): Promise<void> {
  await app.browser.execute(() => {
    const w = window as unknown as { __qbMoves?: unknown[]; __qbFetch?: typeof fetch }
    w.__qbMoves = []
    if (w.__qbFetch) return
    const original = (w.__qbFetch = window.fetch.bind(window))
    window.fetch = (input: RequestInfo | URL, init?: RequestInit) => {
      const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url
      if ((init?.method ?? 'GET').toUpperCase() === 'POST' && /\/boards\/\d+\/move$/.test(new URL(url, location.href).pathname)) {
        try {
          w.__qbMoves!.push(JSON.parse(String(init?.body)))
        } catch {
          w.__qbMoves!.push(String(init?.body))
        }
      }
      return original(input, init)
    }
  })
}

interface BoardView {
  columns: { id: number; issues: { number: number }[] }[]
}

/** The issue numbers of a column as the server has them, from whichever of the project's boards holds it. */
export async function serverColumn(server: StartedDevserver, board: BoardPage, columnId: number): Promise<number[]> {
  const token = board.token
  const project = (await server.call<{ data: { repos: { id: string }[] } }>(`/projects/${board.projectId}`, { token })).body.data
  for (const repo of project.repos) {
    const boards = (await server.call<{ data: { id: number }[] }>(`/project-repos/${repo.id}/boards`, { token })).body.data ?? []
    for (const b of boards) {
      const view = (await server.call<{ data: BoardView }>(`/project-repos/${repo.id}/boards/${b.id}`, { token })).body.data
      const col = view.columns.find((c) => c.id === columnId)
      if (col) return col.issues.map((i) => i.number)
    }
  }
  throw new Error(`no board of the project has column ${columnId}`)
}
