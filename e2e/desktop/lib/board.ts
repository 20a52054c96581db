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
  await app.call(
    'TokenService',
    'Save',
    JSON.stringify({ access_token: tokens.access_token, refresh_token: tokens.refresh_token }),
  )
  await app.browser.execute(() => location.reload())
  await app.waitForPage()
  await app.browser.execute((id: string) => void (location.hash = `#/projects/${id}/board`), projectId)
  await waitUntil(
    () => app.browser.execute(() => document.querySelectorAll('[data-column-id]').length > 0) as Promise<boolean>,
    30_000,
    'the board with its columns',
  )
  return {
    projectId,
    token: tokens.access_token,
    moves: async () =>
      (await boardRequests(app)).filter((r) => r.method === 'POST' && r.path.endsWith('/move')).map((r) => r.body),
  }
}

/** Turns the sprint filter off where the board shows one, and answers the board's address with that choice. */
export async function showAllIssues(app: App): Promise<string> {
  await app.browser.execute(() =>
    [...document.querySelectorAll<HTMLButtonElement>('button[aria-pressed]')]
      .find((b) => b.textContent?.trim() === 'All issues')
      ?.click(),
  )
  await waitUntil(
    () =>
      app.browser.execute(
        () => ![...document.querySelectorAll('button[aria-pressed="false"]')].some((b) => b.textContent?.trim() === 'All issues'),
      ) as Promise<boolean>,
    5_000,
    'all issues shown',
  )
  await waitUntil(
    () =>
      app.browser.execute(() => document.querySelectorAll('[data-column-id] li[data-card-key]').length > 0) as Promise<boolean>,
    10_000,
    'the cards',
  )
  await app.settle()
  return (await app.browser.execute(() => location.hash)) as string
}

export interface BoardRequest {
  method: string
  path: string
  body?: unknown
  /** Set when the answer has arrived. */
  status?: number
}

/**
 * From now on, records every board request the page sends (the client calls the global fetch): method, path,
 * JSON body and, once answered, the status.
 */
export async function captureMoves(app: App): Promise<void> {
  await app.browser.execute(() => {
    const w = window as unknown as { __qbBoardRequests?: BoardRequest[]; __qbFetch?: typeof fetch }
    w.__qbBoardRequests = []
    if (w.__qbFetch) return
    const original = (w.__qbFetch = window.fetch.bind(window))
    window.fetch = (input: RequestInfo | URL, init?: RequestInit) => {
      const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url
      const path = new URL(url, location.href).pathname
      const answer = original(input, init)
      if (/\/boards\/\d+/.test(path)) {
        const entry: BoardRequest = { method: (init?.method ?? 'GET').toUpperCase(), path }
        if (typeof init?.body === 'string') {
          try {
            entry.body = JSON.parse(init.body)
          } catch {
            entry.body = init.body
          }
        }
        w.__qbBoardRequests!.push(entry)
        answer.then(
          (r) => (entry.status = r.status),
          () => (entry.status = 0),
        )
      }
      return answer
    }
  })
}

/** The board requests recorded since captureMoves. */
export const boardRequests = (app: App) =>
  app.browser.execute(() => (window as unknown as { __qbBoardRequests?: BoardRequest[] }).__qbBoardRequests ?? []) as Promise<
    BoardRequest[]
  >

export interface Box {
  x: number
  y: number
  width: number
  height: number
}
export interface ColumnLayout {
  id: number
  box: Box
  cards: { key: string; box: Box }[]
}

/** The shown columns and their cards, with their boxes in viewport pixels. */
export const columnLayout = (app: App) =>
  app.browser.execute(() => {
    const box = (el: Element) => {
      const r = el.getBoundingClientRect()
      return { x: r.x, y: r.y, width: r.width, height: r.height }
    }
    return [...document.querySelectorAll<HTMLElement>('[data-column-id]')].map((c) => ({
      id: Number(c.dataset['columnId']),
      box: box(c),
      cards: [...c.querySelectorAll<HTMLElement>(':scope ol > li[data-card-key]')].map((li) => ({
        key: li.dataset['cardKey']!,
        box: box(li),
      })),
    }))
  }) as Promise<ColumnLayout[]>

/** The key of the first card drawn in a column, or null. */
export const firstCardIn = (app: App, columnId: number) =>
  app.browser.execute(
    (id: number) =>
      document.querySelector(`[data-column-id="${id}"] ol > li[data-card-key]`)?.getAttribute('data-card-key') ?? null,
    columnId,
  ) as Promise<string | null>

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
