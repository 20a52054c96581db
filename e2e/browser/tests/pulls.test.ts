// The pull request page against the devserver: conversation, line comments with suggestions, stale drafts,
// reviews, merging with each method, the title, the not-found state, accessibility and screenshots.
import assert from 'node:assert/strict'
import { after, before, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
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
const NARROW = { width: 375, height: 812 }

describe('pull request page', () => {
  let ds: StartedDevserver
  let browser: LaunchedBrowser
  const repos = new Map<number, string>()

  before(async () => {
    ;[ds, browser] = await Promise.all([startDevserver(), launchBrowser()])
    const state = (await ds.call<{ pulls: { pulls: { number: number; repo_id: string }[] } }>('/__dev/state')).body
    for (const p of state.pulls.pulls) repos.set(p.number, p.repo_id)
  })
  after(async () => {
    await browser?.close()
    await ds?.stop()
  })

  const url = (n: number) => `/pulls/${repos.get(n)}/${n}`
  async function open(n: number, viewport = WIDE, clock = false) {
    const { page, context } = await browser.newPage({ viewport })
    if (clock) await page.clock.install()
    await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: url(n) })
    await page.getByRole('heading', { level: 1 }).waitFor()
    return { page, context }
  }
  const tab = (page: Page, name: RegExp) => page.getByRole('tab', { name })

  it('reads the conversation, posts a comment, edits the title; axe and screenshots on the three tabs', async () => {
    await ds.dev.reset()
    const { page, context } = await open(226)
    await page.getByText('approved these changes').waitFor()
    await page.getByText('Suggested change').first().waitFor()
    assert.match(await page.title(), /Check the gift card balance before checkout #226/)
    assert.match(await tab(page, /Conversation/).innerText(), /Conversation\s*3/)
    await page.getByText('All checks have passed').waitFor()
    await page.getByText('This pull request can be merged automatically.').waitFor()
    assert.deepEqual(await seriousViolations(page), [])
    await shot(page, 'pull-conversation-1440')

    await page.locator('#pull-comment').fill('Ship it once CI is green.')
    await page.getByRole('button', { name: 'Comment', exact: true }).click()
    await page
      .locator('article', { hasText: 'Ship it once CI is green.' })
      .getByText(/commented/)
      .waitFor()
    const comments = (
      await ds.call<{ data: { body: string }[] }>(`/project-repos/${repos.get(226)}/issues/226/comments`, {
        token: (await ds.signIn('olivia')).access_token,
      })
    ).body.data
    assert.ok(comments.some((c) => c.body === 'Ship it once CI is green.'))

    await page.getByRole('button', { name: 'Edit', exact: true }).click()
    await page.getByLabel('Title').fill('Check gift card balances first')
    await page.getByRole('button', { name: 'Save', exact: true }).click()
    await page.getByRole('heading', { name: /Check gift card balances first/ }).waitFor()
    await page.reload()
    await page.getByRole('heading', { name: /Check gift card balances first/ }).waitFor()

    // Sidebar: closing the editor saves the ticked labels.
    await page.getByRole('button', { name: 'Edit labels' }).click()
    const editor = page.getByRole('dialog', { name: 'Edit labels' })
    await editor.getByLabel('Search').fill('DES')
    await editor.getByLabel('needs-design').check()
    await page.keyboard.press('Escape')
    await page.getByRole('complementary').getByText('needs-design', { exact: true }).waitFor()
    await page.reload()
    await page.getByRole('complementary').getByText('needs-design', { exact: true }).waitFor()

    await tab(page, /Commits/).click()
    await page.getByRole('list', { name: 'Commits' }).waitFor()
    assert.deepEqual(await seriousViolations(page), [])
    await tab(page, /Files/).click()
    await page.locator('.diff-row').first().waitFor()
    assert.deepEqual(await seriousViolations(page), [])
    await shot(page, 'pull-files-1440')
    await context.close()
  })

  it('drafts line comments on an old and a new line, one with a suggestion; a push makes them stale; reviews send with each verdict', async () => {
    await ds.dev.reset()
    const { page, context } = await open(231, WIDE, true)
    await tab(page, /Files/).click()
    const file = page.getByRole('region', { name: 'src/cache_product.ts' })
    await file.locator('.diff-row').first().waitFor()

    // A new line, with a suggestion.
    await file.locator('.diff-row.diff-add').first().getByRole('button').click()
    const form = file.getByRole('textbox', { name: /^Comment on line \d+$/ })
    await form.fill('Throw here?')
    await file.getByRole('button', { name: 'Suggest change' }).click()
    assert.match(await form.inputValue(), /^Throw here\?\n```suggestion\n.*\n```\n$/)
    await file.getByRole('button', { name: 'Add to review' }).click()
    await file.getByText('Pending').waitFor()
    await file.getByText('Suggested change').waitFor()

    // An old line: opening another form keeps the first text as a draft.
    await file.locator('.diff-row.diff-del').first().getByRole('button').click()
    await file.getByRole('textbox', { name: /^Comment on line \d+$/ }).fill('Why remove this?')
    await page.getByRole('button', { name: 'Review (1)' }).waitFor()
    await file.locator('.diff-row.diff-add').nth(3).getByRole('button').click()
    await page.getByRole('button', { name: 'Review (2)' }).waitFor()
    await file.getByRole('button', { name: 'Cancel' }).click()

    await page.getByRole('button', { name: 'Review (2)' }).click()
    const dialog = page.getByRole('dialog', { name: 'Review changes' })
    await dialog.getByText('2 line comments will be sent.').waitFor()
    assert.deepEqual(await seriousViolations(page), [])
    await shot(page, 'pull-review-dialog-1440')
    await page.keyboard.press('Escape')

    // A push: after the next poll the drafts are older than the head.
    await ds.call(`/__dev/pulls/${repos.get(231)}/231/push`, { method: 'POST', body: {} })
    await page.clock.fastForward(61_000)
    await page.getByText('New commits were pushed. Check your comments before sending.').waitFor()
    await page.getByRole('button', { name: 'Review (2)' }).click()
    await dialog.getByText('New commits were pushed. Check your comments before sending.').waitFor()

    // Request changes needs a summary or drafts; with drafts it goes.
    await dialog.getByRole('radio', { name: 'Request changes' }).click()
    await dialog.getByRole('button', { name: 'Submit review' }).click()
    await tab(page, /Conversation/).click()
    await page.getByText('requested changes').first().waitFor()
    await page.getByRole('button', { name: 'Review', exact: true }).waitFor()
    const review = page.locator('[data-review="changes_requested"]')
    await review
      .getByText(/src\/cache_product\.ts:\d+/)
      .first()
      .waitFor()

    await page.getByRole('button', { name: 'Review', exact: true }).click()
    await dialog.getByRole('radio', { name: 'Request changes' }).click()
    assert.equal(await dialog.getByRole('button', { name: 'Submit review' }).isDisabled(), true)
    await dialog.getByText('Add a summary or a line comment to send this verdict.').waitFor()
    await dialog.getByRole('radio', { name: 'Comment' }).click()
    await dialog.getByLabel('Summary').fill('One more look tomorrow.')
    await dialog.getByRole('button', { name: 'Submit review' }).click()
    await page.locator('[data-review="commented"]').getByText('One more look tomorrow.').waitFor()

    await page.getByRole('button', { name: 'Review', exact: true }).click()
    await dialog.getByRole('radio', { name: 'Approve' }).click()
    assert.equal(await dialog.getByRole('button', { name: 'Submit review' }).isDisabled(), false)
    await dialog.getByRole('button', { name: 'Submit review' }).click()
    await page.getByText('approved these changes').waitFor()
    const sent = (
      await ds.call<{ data: { reviews: { state: string }[] } }>(`/project-repos/${repos.get(231)}/pulls/231`, {
        token: (await ds.signIn('olivia')).access_token,
      })
    ).body.data
    assert.deepEqual(
      sent.reviews.map((r) => r.state),
      ['changes_requested', 'commented', 'approved'],
    )
    await context.close()
  })

  it('merges with each method; the method chosen last is preselected on the next pull request; failed checks block', async () => {
    await ds.dev.reset()
    const { page, context } = await open(226)
    const cases: [number, string, RegExp][] = [
      [226, 'Create merge commit', /merge/],
      [94, 'Squash and merge', /squash/],
      [54, 'Rebase and merge', /rebase/],
    ]
    for (const [n, label] of cases) {
      await page.goto(`${ds.url}${url(n)}`)
      await page.getByRole('heading', { level: 1 }).waitFor()
      if (n !== 226) {
        // Preselected from the previous choice.
        const previous = cases[cases.findIndex((c) => c[0] === n) - 1]![1]
        await page.getByRole('button', { name: previous }).waitFor()
      }
      await page.getByRole('button', { name: 'Choose merge method' }).click()
      await page.getByRole('menuitem', { name: label }).click()
      await page.getByRole('button', { name: label }).click()
      const dialog = page.getByRole('dialog', { name: label })
      await dialog.getByRole('button', { name: 'Confirm merge' }).waitFor()
      assert.match(await dialog.innerText(), /Merge \S+ into main\./)
      assert.match(await dialog.getByLabel('Commit title').inputValue(), new RegExp(`\\(#${n}\\)$`))
      if (n === 226) {
        assert.deepEqual(await seriousViolations(page), [])
        await shot(page, 'pull-merge-dialog-1440')
      }
      await dialog.getByRole('button', { name: 'Confirm merge' }).click()
      await page.getByText('Pull request merged').waitFor()
      await page
        .locator('section[aria-label="Merge"]')
        .getByText(/Merged by olivia/)
        .waitFor()
    }
    const token = (await ds.signIn('olivia')).access_token
    const state = (await ds.call<{ pulls: { pulls: { number: number; merge: { method: string } | null }[] } }>('/__dev/state'))
      .body
    assert.deepEqual(
      [226, 94, 54].map((n) => state.pulls.pulls.find((p) => p.number === n)!.merge?.method),
      ['merge', 'squash', 'rebase'],
    )
    // "Closes #218" closed the issue.
    assert.equal(
      (await ds.call<{ data: { state: string } }>(`/project-repos/${repos.get(226)}/issues/218`, { token })).body.data.state,
      'closed',
    )

    await page.goto(`${ds.url}${url(233)}`)
    await page.getByText('Some checks were not successful.').waitFor()
    assert.equal(await page.getByRole('button', { name: 'Rebase and merge' }).isDisabled(), true)
    await context.close()
  })

  it('a failed check opens its run in the run sheet on the failed job; rerunning it there updates the check', async () => {
    await ds.dev.reset()
    const { page, context } = await open(233)
    await page.getByText('Some checks were not successful.').waitFor()
    const details = page.getByRole('button', { name: 'Details of ci.yml' })
    await details.click()
    const sheet = page.getByRole('dialog')
    await sheet.getByRole('heading', { name: 'Log: test' }).waitFor()
    assert.equal(await sheet.locator('[data-job="test"]').getAttribute('aria-pressed'), 'true')
    await sheet.locator('[data-job-log]').getByText('##[error]Process completed with exit code 1.').waitFor()
    assert.deepEqual(await seriousViolations(page), [])
    await shot(page, 'pull-run-sheet-1440')
    await sheet.getByRole('button', { name: 'Rerun failed jobs' }).click()
    await page.getByText('Failed jobs restarted', { exact: true }).waitFor()
    await page.keyboard.press('Escape')
    await sheet.waitFor({ state: 'hidden' })
    // The check follows the run, and focus is back where the sheet was opened.
    await page.getByText('Some checks are pending').waitFor()
    assert.equal(await details.evaluate((el) => el === document.activeElement), true)
    await context.close()
  })

  it('failures stay where the user acted: a comment goes back into the box, a review keeps its drafts, a merge reopens its dialog', async () => {
    await ds.dev.reset()
    const { page, context } = await open(94)
    await ds.dev.fail({
      path: '/project-repos/*/issues/94/comments',
      method: 'POST',
      status: 502,
      code: 'gitea_unreachable',
      error: 'Gitea did not answer.',
    })
    await page.locator('#pull-comment').fill('Lost?')
    await page.getByRole('button', { name: 'Comment', exact: true }).click()
    await page.getByRole('alert').filter({ hasText: /Gitea/ }).waitFor()
    assert.equal(await page.locator('#pull-comment').inputValue(), 'Lost?')

    await tab(page, /Files/).click()
    await page.locator('.diff-row.diff-add').first().getByRole('button').click()
    await page.getByRole('textbox', { name: /^Comment on line \d+$/ }).fill('Keep me')
    await page.getByRole('button', { name: 'Add to review' }).click()
    await ds.dev.fail({
      path: '/project-repos/*/pulls/94/reviews',
      method: 'POST',
      status: 409,
      code: 'gitea_rejected',
      error: 'The review was refused.',
    })
    await page.getByRole('button', { name: 'Review (1)' }).click()
    await page.getByRole('dialog', { name: 'Review changes' }).getByRole('button', { name: 'Submit review' }).click()
    await page.getByText('Review not sent').waitFor()
    await page.getByRole('alert').filter({ hasText: 'The review was refused.' }).waitFor()
    await page.getByRole('button', { name: 'Review (1)' }).waitFor()

    await tab(page, /Conversation/).click()
    await ds.dev.fail({
      path: '/project-repos/*/pulls/94/merge',
      method: 'POST',
      status: 409,
      code: 'gitea_rejected',
      error: 'The base branch moved.',
    })
    await page.getByRole('button', { name: 'Choose merge method' }).click()
    await page.getByRole('menuitem', { name: 'Create merge commit' }).click()
    await page.getByRole('button', { name: 'Create merge commit' }).click()
    const dialog = page.getByRole('dialog', { name: 'Create merge commit' })
    await dialog.getByRole('button', { name: 'Confirm merge' }).click()
    await page.getByText('Merge failed').waitFor()
    await dialog.getByRole('alert').filter({ hasText: 'The base branch moved.' }).waitFor()
    await context.close()
  })

  it('shows "Pull request not found" for a missing number, and reads well narrow', async () => {
    await ds.dev.reset()
    const { page, context } = await open(226, NARROW)
    await page.getByText('Suggested change').first().waitFor()
    await shot(page, 'pull-conversation-375')
    await tab(page, /Files/).click()
    await page.locator('.diff-row').first().waitFor()
    await shot(page, 'pull-files-375')
    await page.goto(`${ds.url}/pulls/${repos.get(226)}/9999`)
    await page.getByText('Pull request not found').waitFor()
    await page.getByText('It may have been deleted, or you may not have access to it.').waitFor()
    assert.equal(await page.getByRole('link', { name: 'Back to My work' }).getAttribute('href'), '/work')
    await context.close()
  })
})
