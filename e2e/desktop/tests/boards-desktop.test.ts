// A board in the real shell: a card dragged with the X pointer (through GTK's drag and drop into WebKit) lands
// in its new place, and the move is sent and kept by the server.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchApp, startDevserver, waitUntil, type App, type StartedDevserver } from '../lib/index.ts'
import { dragInPage, viewportOrigin, type Point } from '../lib/pointer.ts'
import { captureMoves, columnLayout, firstCardIn, openBoard, serverColumn, showAllIssues, type BoardPage } from '../lib/board.ts'

describe('board drag and drop in the shell', () => {
  let server: StartedDevserver
  let app: App
  let board: BoardPage

  before(async () => {
    server = await startDevserver()
    app = await launchApp({ server: server.url })
    await app.waitForPage()
    board = await openBoard(app, server, 'dmitri', 'Acme storefront')
  })
  after(async () => {
    await app?.close()
    await server?.stop()
  })

  test('a card dragged to another column lands there and the move is sent', async () => {
    // Every card shown, so a place on screen is the same place in the column.
    await showAllIssues(app)
    const origin = await viewportOrigin(app)
    // Columns wholly on screen: the pointer can only reach those.
    const width = (await app.browser.execute(() => innerWidth)) as number
    const layout = (await columnLayout(app)).filter((c) => c.box.x >= 0 && c.box.x + c.box.width <= width)
    const from = layout.find((c) => c.cards.length >= 2)
    const to = layout.find((c) => c.id !== from?.id)
    assert.ok(from && to, 'a column with cards and another column on screen')
    const card = from.cards[0]!
    const number = Number(card.key.split('#')[1])
    await captureMoves(app)
    await app.browser.execute(() => {
      const w = window as unknown as { __qbDrag: string[] }
      w.__qbDrag = []
      for (const type of ['dragstart', 'dragenter', 'dragover', 'drop', 'dragend'])
        document.addEventListener(
          type,
          (e) => w.__qbDrag.at(-1) !== `${type}:${e.isTrusted}` && w.__qbDrag.push(`${type}:${e.isTrusted}`),
          true,
        )
    })

    // Into the upper half of the target column's first card, or onto an empty column: either way it becomes
    // that column's first card.
    const start: Point = { x: card.box.x + card.box.width / 2, y: card.box.y + 12 }
    const first = to.cards[0]?.box
    const drop = first
      ? { x: first.x + first.width / 2, y: first.y + first.height * 0.25 }
      : { x: to.box.x + to.box.width / 2, y: to.box.y + to.box.height / 2 }
    await dragInPage(app, origin, start, drop)

    await waitUntil(async () => (await firstCardIn(app, to.id)) === card.key, 10_000, 'the card drawn first in the target column')
    // The browser's own drag events, in order, none of them synthesised by script.
    const events = (await app.browser.execute(() => (window as unknown as { __qbDrag: string[] }).__qbDrag)) as string[]
    // (dragend goes to the source element, which the move has already taken out of the document.)
    assert.deepEqual(
      events.filter((e) => e.startsWith('dragstart') || e.startsWith('drop')),
      ['dragstart:true', 'drop:true'],
    )
    assert.ok(events.includes('dragover:true'), events.join(' '))
    await waitUntil(async () => (await board.moves()).length > 0, 10_000, 'the move request')
    assert.deepEqual(await board.moves(), [{ issue_number: number, column_id: to.id, sorting: 0 }])
    await waitUntil(async () => (await serverColumn(server, board, to.id))[0] === number, 10_000, 'the server to keep the move')
    assert.ok(!(await serverColumn(server, board, from.id)).includes(number))
    // No drop line or dragging state is left behind.
    assert.equal(await app.browser.execute(() => document.querySelectorAll('[data-drop-line], [data-dragging]').length), 0)
    await app.screenshot('boards-desktop-after-drag')
  })
})
