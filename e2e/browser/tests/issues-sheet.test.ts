// The issue sheet against the devserver: reading and editing, comments, blockers, branches, attachments, safety.
import assert from 'node:assert/strict'
import { after, before, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { HOSTILE_PAYLOADS } from '../../../apps/web/test/markdown/hostilePayloads.ts'
import {
  type LaunchedBrowser,
  type StartedDevserver,
  launchBrowser,
  signInThroughApi,
  startDevserver,
  users,
} from '../lib/index.ts'
import { seriousViolations, shot } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }
const PNG_1PX = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
)

interface RepoRef {
  id: string
  full_name: string
  project_id: string
}

describe('issue sheet', () => {
  let ds: StartedDevserver
  let browser: LaunchedBrowser
  let repos: RepoRef[]
  const repo = (full: string) => repos.find((r) => r.full_name === full)!

  before(async () => {
    ;[ds, browser] = await Promise.all([startDevserver(), launchBrowser()])
    const { access_token } = await signInThroughApi(ds.url, users.developer)
    const projects = await ds.call<{ data: { id: string; repos: { id: string; full_name: string }[] }[] }>('/projects', {
      token: access_token,
    })
    repos = projects.body.data.flatMap((p) => p.repos.map((r) => ({ id: r.id, full_name: r.full_name, project_id: p.id })))
  })
  after(async () => {
    await browser?.close()
    await ds?.stop()
  })

  async function openSheet(page: Page, full: string, number: number) {
    const r = repo(full)
    await page.goto(`${ds.url}/projects/${r.project_id}?issue=${r.id}:${number}`)
    const sheet = page.locator('[data-issue-sheet]')
    await sheet.waitFor()
    await sheet.locator('[data-issue-description]').locator('.md, p').first().waitFor()
    return sheet
  }

  async function signedIn(user = users.developer, viewport = WIDE) {
    const { page, context } = await browser.newPage({ viewport })
    await signInThroughApi(page, user, { baseUrl: ds.url, path: '/' })
    return { page, context }
  }

  it('reads an issue, edits its fields one by one, and shows them again after reopening', async () => {
    await ds.dev.reset()
    const { page, context } = await signedIn()
    const sheet = await openSheet(page, 'acme/storefront', 218)
    await sheet.getByRole('heading', { name: /Checkout fails for gift cards/ }).waitFor()
    assert.ok((await sheet.locator('[data-issue-description] .md h3').count()) >= 1, 'rendered markdown')
    assert.deepEqual(await seriousViolations(page), [])
    await shot(page, 'issue-sheet-side-1440')

    await sheet.getByRole('button', { name: 'Edit', exact: true }).click()
    await page.locator('#issue-edit-type').selectOption('feature')
    await page.locator('#issue-edit-priority').selectOption('low')
    await page.locator('#issue-edit-points').selectOption('8')
    await page.locator('#issue-edit-assignees').click()
    await page.getByRole('option', { name: 'quinn' }).click()
    await page.keyboard.press('Escape')
    await page.locator('#issue-edit-labels').click()
    await page.getByRole('option', { name: 'design' }).click()
    await page.keyboard.press('Escape')
    await page.getByRole('button', { name: 'Save changes' }).click()
    await page.getByText('Issue updated').waitFor()
    const props = sheet.locator('[data-issue-properties]')
    await props.getByText('Feature').waitFor()
    assert.match(await props.innerText(), /Low[\s\S]*design[\s\S]*quinn[\s\S]*8/)

    await page.reload()
    const again = await openSheet(page, 'acme/storefront', 218)
    const text = await again.locator('[data-issue-properties]').innerText()
    assert.match(text, /Feature/)
    assert.match(text, /design/)
    assert.doesNotMatch(text, /type\//)
    await context.close()
  })

  it('asks before throwing edits away', async () => {
    const { page, context } = await signedIn()
    const sheet = await openSheet(page, 'acme/storefront', 205)
    await page.keyboard.press('e')
    await page.locator('#issue-edit-title').fill('A new title')
    await page.keyboard.press('Escape')
    await page.getByRole('alertdialog', { name: 'Discard unsaved changes?' }).waitFor()
    await page.getByRole('button', { name: 'Keep editing' }).click()
    assert.equal(await page.locator('#issue-edit-title').inputValue(), 'A new title')
    await sheet.getByRole('button', { name: 'Cancel' }).click()
    await page.getByRole('button', { name: 'Discard changes' }).click()
    await sheet.getByRole('button', { name: 'Edit', exact: true }).waitFor()
    await context.close()
  })

  it('posts comments, refills the box when one fails, and toasts with Copy after moving on', async () => {
    await ds.dev.reset()
    const { page, context } = await signedIn()
    const sheet = await openSheet(page, 'acme/storefront', 224)
    const box = page.locator('#issue-comment')
    await box.fill('Shipping **today**')
    await page.keyboard.press('Control+Enter')
    await sheet.locator('[data-comment-id]').filter({ hasText: 'Shipping today' }).locator('strong').waitFor()

    await ds.dev.fail({
      path: `/api/v1/project-repos/${repo('acme/storefront').id}/issues/224/comments`,
      method: 'POST',
      status: 502,
      code: 'gitea_rejected',
      error: 'Gitea said no',
      count: 1,
    })
    await box.fill('This one fails')
    await page.keyboard.press('Control+Enter')
    await sheet.getByRole('alert').filter({ hasText: 'Gitea said no' }).waitFor()
    assert.equal(await box.inputValue(), 'This one fails')

    await ds.dev.delay({
      ms: 1500,
      path: `/api/v1/project-repos/${repo('acme/storefront').id}/issues/224/comments`,
      method: 'POST',
      count: 1,
    })
    await ds.dev.fail({
      path: `/api/v1/project-repos/${repo('acme/storefront').id}/issues/224/comments`,
      method: 'POST',
      status: 502,
      code: 'gitea_rejected',
      error: 'Gitea said no',
      count: 1,
    })
    await page.keyboard.press('Control+Enter')
    // Another issue, inside the app, while the comment is still on its way.
    await page.evaluate(
      (to) => {
        const url = new URL(location.href)
        url.searchParams.set('issue', to)
        history.pushState(history.state, '', url)
        dispatchEvent(new PopStateEvent('popstate', { state: history.state }))
      },
      `${repo('acme/storefront').id}:205`,
    )
    await page.locator('[data-issue-sheet][data-issue-number="205"]').waitFor()
    await page.getByText('Comment on #224 was not posted').waitFor()
    await page.getByRole('button', { name: 'Copy' }).waitFor()
    await context.close()
  })

  it('keeps a comment draft through a reload, and forgets it once sent', async () => {
    await ds.dev.reset()
    const { page, context } = await signedIn()
    let sheet = await openSheet(page, 'acme/storefront', 227)
    await page.locator('#issue-comment').fill('Half a **thought**')
    await page.reload()
    sheet = await openSheet(page, 'acme/storefront', 227)
    assert.equal(await page.locator('#issue-comment').inputValue(), 'Half a **thought**')

    await page.locator('#issue-comment').focus()
    await page.keyboard.press('Control+Enter')
    await sheet.locator('[data-comment-id]').filter({ hasText: 'Half a thought' }).locator('strong').waitFor()
    await page.reload()
    await openSheet(page, 'acme/storefront', 227)
    assert.equal(await page.locator('#issue-comment').inputValue(), '')
    await context.close()
  })

  it('adds and removes a blocker from another repository', async () => {
    await ds.dev.reset()
    const { page, context } = await signedIn()
    const sheet = await openSheet(page, 'acme/storefront', 227)
    const deps = sheet.locator('[data-issue-dependencies]')
    await deps.getByLabel('Repository of the blocker').selectOption({ label: 'storefront-api' })
    await deps.getByLabel('Blocked by issue...').selectOption({ label: '#91 Return 404 for archived products' })
    await deps.getByRole('button', { name: 'Add' }).click()
    const item = deps.locator('[data-dependency="acme/storefront-api#91"]')
    await item.waitFor()
    assert.equal(await item.locator('a[target="_blank"]').count(), 1)
    await deps.getByRole('button', { name: 'Remove blocker #91' }).click()
    await item.waitFor({ state: 'detached' })
    await context.close()
  })

  it('creates a branch with the branch-name rule', async () => {
    await ds.dev.reset()
    const { page, context } = await signedIn()
    const sheet = await openSheet(page, 'acme/storefront', 229)
    const dev = sheet.locator('[data-issue-development]')
    await dev.getByRole('button', { name: 'Create branch' }).click()
    assert.equal(await dev.getByLabel('Branch name').inputValue(), 'feat/229-share-a-wishlist-by-link')
    await dev.getByRole('button', { name: 'Create branch' }).click()
    await dev.getByText('Branch feat/229-share-a-wishlist-by-link created.').waitFor()
    await dev.getByText('git fetch && git switch feat/229-share-a-wishlist-by-link').waitFor()
    await dev.getByRole('link', { name: 'feat/229-share-a-wishlist-by-link' }).waitFor()
    await dev.getByRole('button', { name: 'Create branch' }).click()
    await dev.getByRole('button', { name: 'Create branch' }).last().click()
    await dev.getByText('A branch with that name already exists. Pick another name.').waitFor()
    await context.close()
  })

  it('attaches a pasted image and opens it in the viewer', async () => {
    await ds.dev.reset()
    const { page, context } = await signedIn()
    const sheet = await openSheet(page, 'acme/storefront', 230)
    const box = page.locator('#issue-comment')
    await box.focus()
    await page.evaluate((b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))
      const data = new DataTransfer()
      data.items.add(new File([bytes], 'pixel.png', { type: 'image/png' }))
      document
        .querySelector('#issue-comment')!
        .dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }))
    }, PNG_1PX.toString('base64'))
    await page.waitForFunction(() =>
      /!\[pixel\.png\]\(https?:\/\/[^)]+\/attachments\/[\w-]+\)/.test(
        (document.querySelector('#issue-comment') as HTMLTextAreaElement).value,
      ),
    )
    await page.keyboard.press('Control+Enter')
    const img = sheet.locator('[data-comment-id] img[data-quillbank-attachment]')
    await img.waitFor()
    await page.waitForFunction(() =>
      (document.querySelector('[data-comment-id] img[data-quillbank-attachment]') as HTMLImageElement | null)?.src.startsWith(
        'blob:',
      ),
    )
    await img.click()
    const viewer = page.getByTestId('media-viewer')
    await viewer.getByRole('heading', { name: 'pixel.png' }).waitFor()
    // In a browser the save-file operation is a download, named after the attachment.
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      viewer.getByRole('button', { name: 'Download' }).click(),
    ])
    assert.equal(download.suggestedFilename(), 'pixel.png')
    await context.close()
  })

  it('shows a 70 KB comment as plain text and never sends it for rendering', async () => {
    await ds.dev.reset()
    const { page, context } = await signedIn()
    const r = repo('acme/storefront')
    const long = `# not a heading\n${'x'.repeat(70_000)}`
    const { access_token } = await signInThroughApi(ds.url, users.developer)
    await ds.call(`/project-repos/${r.id}/issues/210/comments`, { token: access_token, method: 'POST', body: { body: long } })
    await ds.dev.clearRequests()
    let sentLong = false
    page.on('request', (req) => {
      if (req.url().endsWith('/markdown') && (req.postData() ?? '').includes('x'.repeat(1000))) sentLong = true
    })
    const sheet = await openSheet(page, 'acme/storefront', 210)
    const comment = sheet.locator('[data-comment-id]').filter({ hasText: '# not a heading' })
    await comment.waitFor()
    assert.equal(await comment.locator('.md').count(), 0)
    assert.equal(sentLong, false)
    await context.close()
  })

  it('runs none of the hostile payloads a renderer could send, and keeps ordinary markdown', async () => {
    await ds.dev.reset()
    const { page, context } = await signedIn()
    const r = repo('acme/mobile-app')
    const { access_token } = await signInThroughApi(ds.url, users.developer)
    for (const p of HOSTILE_PAYLOADS)
      await ds.call(`/project-repos/${r.id}/issues/41/comments`, { token: access_token, method: 'POST', body: { body: p } })
    await ds.call(`/project-repos/${r.id}/issues/41/comments`, {
      token: access_token,
      method: 'POST',
      body: { body: '**still bold** and [a link](https://example.test)' },
    })
    await page.addInitScript(() => {
      ;(window as unknown as { __ran: number[] }).__ran = []
      ;(window as unknown as { __pwned: (n: number) => void }).__pwned = (n) =>
        (window as unknown as { __ran: number[] }).__ran.push(n)
    })
    const sheet = await openSheet(page, 'acme/mobile-app', 41)
    await sheet.locator('[data-comment-id] strong', { hasText: 'still bold' }).waitFor()
    await page.waitForTimeout(500)
    assert.deepEqual(await page.evaluate(() => (window as unknown as { __ran: number[] }).__ran), [])
    const unsafe = await page.evaluate(() => {
      const root = document.querySelector('[data-issue-comments]')!
      const bad: string[] = []
      for (const el of root.querySelectorAll('.md :is(script,style,svg,math,iframe,object,embed,form,meta,base,link,template)'))
        bad.push(el.tagName)
      for (const el of root.querySelectorAll('.md *'))
        for (const a of el.attributes)
          if (a.name.startsWith('on') || a.name === 'style' || (/href|src/.test(a.name) && !/^(https?:|blob:)/.test(a.value)))
            bad.push(`${el.tagName} ${a.name}=${a.value}`)
      return bad
    })
    assert.deepEqual(unsafe, [])
    assert.equal(await sheet.locator('a[href="https://example.test"]').count(), 1)
    await context.close()
  })

  it('docks in the inbox on wide windows and passes axe there', async () => {
    await ds.dev.reset()
    await ds.dev.addNotification({
      user: 'dmitri',
      source: 'gitea',
      kind: 'gitea_issue',
      title: 'Checkout fails for gift cards with a zero balance',
      link: 'https://git.brightforge.example/acme/storefront/issues/218',
    })
    const { page, context } = await signedIn()
    await page.goto(`${ds.url}/notifications`)
    await page.getByText('Checkout fails for gift cards with a zero balance').first().click()
    const dock = page.locator('#issue-dock section[aria-label="Issue details"]')
    await dock.waitFor()
    assert.deepEqual(await seriousViolations(page), [])
    await shot(page, 'issue-sheet-docked-1440')
    await dock.getByRole('button', { name: 'Close issue panel' }).click()
    await dock.waitFor({ state: 'detached' })
    await context.close()
  })

  it('reads well from 320 to 1920 px', async () => {
    for (const width of [320, 768, 1280, 1920]) {
      const { page, context } = await signedIn(users.developer, { width, height: 900 })
      const sheet = await openSheet(page, 'acme/storefront', 218)
      const overflow = await sheet.evaluate((el) => el.scrollWidth - el.clientWidth)
      assert.ok(overflow <= 1, `no sideways scrolling at ${width} px (${overflow})`)
      await shot(page, `issue-sheet-${width}`)
      await sheet.getByRole('button', { name: 'Edit', exact: true }).click()
      await page.locator('#issue-edit-title').waitFor()
      await shot(page, `issue-sheet-edit-${width}`)
      await context.close()
    }
  })

  async function openBoard(user = users.developer) {
    const { page, context } = await signedIn(user)
    // The whole board, not only the active sprint's cards.
    const r = repo('acme/storefront')
    await page.goto(`${ds.url}/projects/${r.project_id}/board?sprint_repo-${r.id}=all`)
    await page.locator('[data-column-id]').first().waitFor()
    return { page, context }
  }
  const boardColumn = (page: Page, title: string) =>
    page.locator('[data-column-id]').filter({ has: page.getByRole('heading', { name: title, exact: true }) })

  it('opens a board card in the sheet, moves it by its status, and the board follows', async () => {
    await ds.dev.reset()
    const { page, context } = await openBoard()
    const backlog = boardColumn(page, 'Backlog')
    const card = backlog.locator('[data-card-key]').first()
    const key = (await card.getAttribute('data-card-key'))!
    await card.getByRole('button').first().click()
    const sheet = page.locator('[data-issue-sheet]')
    await sheet.waitFor()
    await sheet.locator('#issue-status').selectOption({ label: 'In Progress' })
    await page.getByText('Moved to In Progress').waitFor()
    await page.keyboard.press('Escape')
    await sheet.waitFor({ state: 'detached' })
    await boardColumn(page, 'In Progress').locator(`li[data-card-key="${key}"]`).waitFor()
    await context.close()
  })

  it('tells a QA member outside the QA column why the issue is read-only, and still lets them comment', async () => {
    await ds.dev.reset()
    const { page, context } = await openBoard(users.qa)
    await boardColumn(page, 'Backlog').locator('[data-card-key]').first().getByRole('button').first().click()
    const sheet = page.locator('[data-issue-sheet]')
    await sheet.locator('[data-issue-readonly]').waitFor()
    assert.match(
      await sheet.locator('[data-issue-readonly]').innerText(),
      /QA can only edit issues in the QA column\. You can still comment\./,
    )
    assert.equal(await sheet.getByRole('button', { name: 'Edit', exact: true }).count(), 0)
    await sheet.locator('#issue-comment').waitFor()
    await context.close()
  })

  it('files a new issue from the board through the new-issue sheet, which passes axe', async () => {
    await ds.dev.reset()
    const { page, context } = await openBoard()
    await page.getByRole('button', { name: 'New issue' }).first().click()
    const dialog = page.getByRole('dialog', { name: 'New issue' })
    await dialog.waitFor()
    await dialog.locator('#new-issue-type').waitFor()
    assert.deepEqual(await seriousViolations(page), [])
    await shot(page, 'issue-new-1440')
    await dialog.getByRole('button', { name: 'Create issue' }).click()
    await dialog.getByText('Title is required.').waitFor()
    await dialog.locator('#new-issue-title').fill('Gift card balance shown twice')
    await dialog.locator('#new-issue-type').selectOption('bug')
    await dialog.getByRole('button', { name: 'Create issue' }).click()
    await page.getByText('Issue created', { exact: true }).waitFor()
    await page.locator('li[data-card-key]').filter({ hasText: 'Gift card balance shown twice' }).waitFor()
    await context.close()
  })
})
