// Boards with a real pointer: drags within and across columns, the move menu from the keyboard, a failed move
// that puts the card back, a poll that answers during a move, column actions, board settings and QA's limits.
import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import type { Locator, Page, Request } from 'playwright-core'
import { signInThroughApi, users } from '../lib/index.ts'
import { serverAndBrowser, seriousViolations, shot } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }
const GITEA = 'https://git.brightforge.example'

const env = serverAndBrowser()
beforeEach(async () => {
  await env.ds.dev.reset()
  await env.ds.dev.clearFaults()
  await env.ds.dev.clearDelays()
})

async function projectId(name: string): Promise<string> {
  const tokens = await env.ds.signIn(users.owner)
  const list = await env.ds.call<{ data: { id: string; name: string }[] }>('/projects', { token: tokens.access_token })
  return list.body.data.find((p) => p.name === name)!.id
}

async function openBoard(user: (typeof users)[keyof typeof users], viewport = WIDE, opts: { clock?: boolean } = {}) {
  const id = await projectId('Acme storefront')
  const { page, context } = await env.browser.newPage({ viewport })
  await context.route(`${GITEA}/**`, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<title>Gitea</title>' }),
  )
  if (opts.clock) await page.clock.install()
  const moves: unknown[] = []
  page.on('request', (r: Request) => {
    if (r.method() === 'POST' && /\/boards\/\d+\/move$/.test(new URL(r.url()).pathname)) moves.push(r.postDataJSON())
  })
  // These cases work on the whole board, not only the active sprint's cards (the sprint filter has its own test).
  const tokens = await env.ds.signIn(users.owner)
  const project = await env.ds.call<{ data: { repos: { id: string }[] } }>(`/projects/${id}`, { token: tokens.access_token })
  const all = `sprint_repo-${project.body.data.repos[0]!.id}=all`
  await signInThroughApi(page, user, { baseUrl: env.ds.url, path: `/projects/${id}/board?${all}` })
  await page.locator('[data-column-id]').first().waitFor()
  return { page, context, moves, id }
}

const column = (page: Page, title: string) =>
  page.locator('[data-column-id]').filter({ has: page.getByRole('heading', { name: title, exact: true }) })
const cards = (col: Locator) => col.locator(':scope ol > li[data-card-key]')
const numbersIn = async (col: Locator) =>
  (await cards(col).evaluateAll((els) => els.map((e) => e.getAttribute('data-card-key')!.split('#')[1]))).map(Number)

/** A real drag with the mouse: press on the card, travel in steps, release over the target point. */
async function drag(page: Page, from: Locator, to: { x: number; y: number }) {
  const box = (await from.boundingBox())!
  await page.mouse.move(box.x + box.width / 2, box.y + 12)
  await page.mouse.down()
  await page.mouse.move(box.x + box.width / 2 + 4, box.y + 16, { steps: 4 })
  await page.mouse.move(to.x, to.y, { steps: 12 })
  await page.mouse.up()
}
const lowerHalf = async (card: Locator) => {
  const b = (await card.boundingBox())!
  return { x: b.x + b.width / 2, y: b.y + b.height * 0.75 }
}
const below = async (col: Locator) => {
  const b = (await col.boundingBox())!
  return { x: b.x + b.width / 2, y: b.y + b.height - 30 }
}

describe('board', () => {
  it('moves cards by drag and drop within and across columns, sending the right body', async () => {
    const { page, context, moves } = await openBoard(users.developer)
    const backlog = column(page, 'Backlog')
    const before = await numbersIn(backlog)
    assert.ok(before.length >= 4, `backlog has ${before.length} cards`)
    // The second card to the slot after the fourth.
    await drag(page, cards(backlog).nth(1), await lowerHalf(cards(backlog).nth(3)))
    const want = [before[0]!, before[2]!, before[3]!, before[1]!, ...before.slice(4)]
    await page.waitForFunction(() => document.querySelectorAll('[data-drop-line]').length === 0)
    assert.deepEqual(await numbersIn(backlog), want)
    await page.waitForFunction((n) => n > 0, moves.length)
    assert.deepEqual(moves[0], {
      issue_number: before[1],
      column_id: Number(await backlog.getAttribute('data-column-id')),
      sorting: 3,
    })

    // To the end of another column.
    const doing = column(page, 'In Progress')
    const doingBefore = await numbersIn(doing)
    await drag(page, cards(backlog).first(), await below(doing))
    await page.waitForFunction(() => true)
    assert.deepEqual(await numbersIn(doing), [...doingBefore, want[0]!])
    await page.waitForFunction(() => document.querySelector('[data-column-id] [data-drop-target]') === null)
    assert.deepEqual(moves[1], {
      issue_number: want[0],
      column_id: Number(await doing.getAttribute('data-column-id')),
      sorting: doingBefore.length,
    })
    // The server agrees after a reload.
    await page.reload()
    await doing.locator('li[data-card-key]').first().waitFor()
    assert.deepEqual(await numbersIn(doing), [...doingBefore, want[0]!])
    await shot(page, 'board-1440')
    assert.deepEqual(await seriousViolations(page), [])
    await context.close()
  })

  it('moves a card from the keyboard and says where it went', async () => {
    const { page, context, moves } = await openBoard(users.developer)
    const backlog = column(page, 'Backlog')
    const before = await numbersIn(backlog)
    const first = cards(backlog).first()
    await first.getByRole('button', { name: `Move #${before[0]}` }).focus()
    await page.keyboard.press('Enter')
    await page.getByRole('menuitem', { name: 'Move down' }).waitFor()
    await page.keyboard.press('ArrowDown')
    // The first item of a top card is "Move down".
    await page.getByRole('menuitem', { name: 'Move down' }).click()
    await page.waitForFunction(() =>
      document.querySelector('[role="status"][aria-live="polite"]')?.textContent?.includes('moved to'),
    )
    assert.match(
      (await page.locator('p[role="status"][aria-live="polite"]').textContent()) ?? '',
      new RegExp(`#${before[0]} moved to Backlog, position 2 of ${before.length}\\.`),
    )
    assert.deepEqual((await numbersIn(backlog)).slice(0, 2), [before[1], before[0]])
    assert.deepEqual(moves[0], {
      issue_number: before[0],
      column_id: Number(await backlog.getAttribute('data-column-id')),
      sorting: 1,
    })
    await context.close()
  })

  it('a failed move puts the card back exactly and names the card and the reason', async () => {
    const { page, context } = await openBoard(users.developer)
    await env.ds.dev.fail({
      path: '/project-repos/*/boards/*/move',
      status: 403,
      code: 'move_not_allowed',
      error: 'no',
      count: 1,
    })
    const backlog = column(page, 'Backlog')
    const doing = column(page, 'In Progress')
    const [b0, d0] = [await numbersIn(backlog), await numbersIn(doing)]
    await drag(page, cards(backlog).first(), await below(doing))
    const toast = page.locator('[data-sonner-toast]').filter({ hasText: `Could not move #${b0[0]}` })
    await toast.waitFor()
    assert.match(await toast.innerText(), /Only developers can move cards\./)
    assert.deepEqual([await numbersIn(backlog), await numbersIn(doing)], [b0, d0])
    await context.close()
  })

  it('a poll that answers with the old order during a move does not undo it', async () => {
    const { page, context, moves } = await openBoard(users.developer, WIDE, { clock: true })
    const backlog = column(page, 'Backlog')
    const doing = column(page, 'In Progress')
    const b0 = await numbersIn(backlog)
    // The next board fetch (the poll) is slow, and so is the move.
    await env.ds.dev.delay({ path: '/project-repos/*/boards/*', method: 'GET', ms: 1500, count: 1 })
    await env.ds.dev.delay({ path: '/project-repos/*/boards/*/move', ms: 1500, count: 1 })
    const polled = page.waitForResponse((r) => r.request().method() === 'GET' && /\/boards\/\d+$/.test(new URL(r.url()).pathname))
    await page.clock.fastForward(30_000)
    await drag(page, cards(backlog).first(), await below(doing))
    await polled
    assert.equal((await numbersIn(doing)).at(-1), b0[0])
    await page.waitForFunction((n) => n > 0, moves.length)
    await page.waitForResponse((r) => /\/boards\/\d+\/move$/.test(new URL(r.url()).pathname))
    await page.waitForResponse((r) => r.request().method() === 'GET' && /\/boards\/\d+$/.test(new URL(r.url()).pathname))
    assert.equal((await numbersIn(doing)).at(-1), b0[0])
    assert.deepEqual(await numbersIn(backlog), b0.slice(1))
    await context.close()
  })

  it('manages columns: add, rename, recolour, reorder, set default, delete', async () => {
    const { page, context } = await openBoard(users.developer)
    const titles = () => page.locator('[data-column-id] h3').allInnerTexts()
    const start = await titles()
    await page.getByRole('button', { name: 'Columns' }).click()
    await page.getByRole('menuitem', { name: 'Add column' }).click()
    const dialog = page.getByRole('dialog', { name: 'Add column' })
    await dialog.getByRole('button', { name: 'Add column' }).click()
    await dialog.getByText('Name is required.').waitFor()
    await dialog.getByLabel('Name').fill('Blocked')
    await dialog.getByRole('radio', { name: 'Red' }).click()
    await dialog.getByRole('button', { name: 'Add column' }).click()
    await page.locator('[data-sonner-toast]').filter({ hasText: 'Column added' }).waitFor()
    await page.waitForFunction((n) => document.querySelectorAll('[data-column-id]').length === n, start.length + 1)
    assert.deepEqual(await titles(), [...start, 'Blocked'])
    const blocked = column(page, 'Blocked')
    assert.equal(await blocked.evaluate((e) => getComputedStyle(e).borderTopColor), 'rgb(239, 68, 68)')

    await blocked.getByRole('button', { name: 'Actions for Blocked' }).click()
    await page.getByRole('menuitem', { name: 'Rename or recolor' }).click()
    const edit = page.getByRole('dialog', { name: 'Edit column' })
    await edit.getByLabel('Name').fill('On hold')
    await edit.getByRole('radio', { name: 'Blue' }).click()
    await edit.getByRole('button', { name: 'Save column' }).click()
    await page.locator('[data-sonner-toast]').filter({ hasText: 'Column updated' }).waitFor()
    const onHold = column(page, 'On hold')
    await onHold.waitFor()
    // Colours change with a short transition.
    await page.waitForFunction((e) => getComputedStyle(e!).borderTopColor === 'rgb(59, 130, 246)', await onHold.elementHandle())

    await onHold.getByRole('button', { name: 'Actions for On hold' }).click()
    await page.getByRole('menuitem', { name: 'Move left' }).click()
    await page.waitForFunction(
      () => [...document.querySelectorAll('[data-column-id] h3')].map((h) => h.textContent).at(-2) === 'On hold',
    )
    assert.deepEqual(await titles(), [...start.slice(0, -1), 'On hold', start.at(-1)!])

    await onHold.getByRole('button', { name: 'Actions for On hold' }).click()
    await page.getByRole('menuitem', { name: 'Set as default' }).click()
    await onHold.getByText('Default', { exact: true }).waitFor()
    // The default column cannot be deleted; the old default can, and its cards go to the new default.
    await onHold.getByRole('button', { name: 'Actions for On hold' }).click()
    assert.equal(await page.getByRole('menuitem', { name: 'Delete' }).getAttribute('aria-disabled'), 'true')
    await page.keyboard.press('Escape')
    const backlog = column(page, 'Backlog')
    const count = await cards(backlog).count()
    await backlog.getByRole('button', { name: 'Actions for Backlog' }).click()
    await page.getByRole('menuitem', { name: 'Delete' }).click()
    const confirm = page.getByRole('dialog', { name: 'Delete Backlog' })
    assert.equal(
      await confirm.getByText(/^Its \d+ issues? go/).innerText(),
      `Its ${count} ${count === 1 ? 'issue goes' : 'issues go'} to the default column (On hold). Nothing is closed.`,
    )
    await confirm.getByRole('button', { name: 'Delete column' }).click()
    await page.locator('[data-sonner-toast]').filter({ hasText: 'Column deleted' }).waitFor()
    await page.waitForFunction(
      () => ![...document.querySelectorAll('[data-column-id] h3')].some((h) => h.textContent === 'Backlog'),
    )
    assert.equal(await cards(onHold).count(), count)
    await context.close()
  })

  it('saves board settings with the fields a developer may send', async () => {
    const { page, context } = await openBoard(users.developer)
    const puts: unknown[] = []
    page.on('request', (r) => {
      if (r.method() === 'PUT' && r.url().endsWith('/settings')) puts.push(r.postDataJSON())
    })
    await page.getByRole('button', { name: 'Board settings' }).click()
    const dialog = page.getByRole('dialog', { name: 'Board settings' })
    await dialog.getByRole('checkbox', { name: 'In Review' }).check()
    await dialog.getByLabel('When a PR is opened, move the card to').selectOption({ label: 'In Review' })
    await dialog.getByRole('button', { name: 'Save settings' }).click()
    await page.locator('[data-sonner-toast]').filter({ hasText: 'Board settings saved' }).waitFor()
    const body = puts[0] as Record<string, unknown>
    assert.deepEqual(Object.keys(body), [
      'intake_column_ids',
      'on_pr_opened_column_id',
      'on_pr_merged_column_id',
      'auto_add_opened_issues',
      'qa_column_id',
      'sprint_column_id',
    ])
    assert.equal(typeof body['on_pr_opened_column_id'], 'number')
    await column(page, 'In Review').getByText('Intake', { exact: true }).waitFor()
    await context.close()
  })

  it('lets QA drag only the cards in the QA column', async () => {
    const { page, context } = await openBoard(users.qa)
    const qa = column(page, 'QA')
    const backlog = column(page, 'Backlog')
    assert.ok((await cards(qa).count()) > 0)
    assert.equal(await cards(qa).first().locator('[draggable="true"]').count(), 1)
    assert.equal(await cards(backlog).first().locator('[draggable="true"]').count(), 0)
    assert.equal(
      await cards(backlog)
        .first()
        .getByRole('button', { name: /^Move #/ })
        .count(),
      0,
    )
    assert.match(
      await page.getByText(/^Open a card to read it and comment\./).innerText(),
      /QA can edit and move the cards in the QA column\./,
    )
    await context.close()
  })

  it('reads well from 320 to 1920 px', async () => {
    for (const width of [320, 768, 1280, 1920]) {
      const { page, context } = await openBoard(users.developer, { width, height: 900 })
      await shot(page, `board-${width}`)
      assert.deepEqual(await seriousViolations(page), [], `axe at ${width} px`)
      // Nothing but the column strip scrolls sideways.
      assert.equal(
        await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
        true,
        `page width at ${width} px`,
      )
      await context.close()
    }
  })

  it('offers the missing labels on a repository without them, and lists the project labels with counts', async () => {
    const id = await projectId('Design system')
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    const tokens = await signInThroughApi(page, users.developer, { baseUrl: env.ds.url, path: `/projects/${id}/board` })
    // No repository of this project has a board yet.
    await page.getByRole('heading', { name: 'No board yet' }).waitFor()
    assert.match(await page.getByRole('link', { name: /^Go to Repositories/ }).innerText(), /^Go to Repositories/)
    const project = (await env.ds.call<{ data: { repos: { id: string }[] } }>(`/projects/${id}`, { token: tokens.access_token }))
      .body.data
    const created = await env.ds.call(`/project-repos/${project.repos[0]!.id}/boards`, {
      token: tokens.access_token,
      body: { title: 'Design board', template: 'kanban' },
    })
    assert.equal(created.status, 201)
    await page.reload()
    await page.locator('[data-column-id]').first().waitFor()
    assert.deepEqual(await page.locator('[data-column-id] h3').allInnerTexts(), [
      'Backlog',
      'To Do',
      'In Progress',
      'In Review',
      'Done',
    ])

    const notice = page.getByRole('status').filter({ hasText: 'This repository is missing the type and priority labels' })
    await notice.waitFor()
    await notice.getByRole('button', { name: 'Add labels' }).click()
    const confirm = page.getByRole('dialog', { name: 'Add the labels' })
    await confirm.getByText(/^Creates 8 missing labels in Gitea as you: type\/bug, /).waitFor()
    await confirm.getByRole('button', { name: 'Add labels' }).click()
    await page.locator('[data-sonner-toast]').filter({ hasText: 'Labels added' }).waitFor()
    await notice.waitFor({ state: 'detached' })

    await page.goto(`${env.ds.url}/projects/${await projectId('Acme storefront')}/labels`)
    const rows = page.locator('[data-label]')
    await rows.first().waitFor()
    assert.deepEqual(await rows.evaluateAll((els) => els.map((e) => e.getAttribute('data-label'))), [
      'backend',
      'frontend',
      'needs-design',
      'ux',
    ])
    assert.equal(
      await rows.first().locator('a').getAttribute('href'),
      `/projects/${await projectId('Acme storefront')}/work?label=backend&state=all`,
    )
    await rows
      .first()
      .getByText(/ of \d+ done$/)
      .waitFor()
    await shot(page, 'labels-1280')
    assert.deepEqual(await seriousViolations(page), [])
    await context.close()
  })
})
