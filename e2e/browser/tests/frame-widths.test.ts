// Every page at the widths people use, from a small phone to a large monitor: nothing overflows sideways, no
// text runs into its neighbour, truncated texts keep a readable width, and a short page fills the screen.
// The screenshots land in e2e/browser/artifacts/widths-<page>-<width>.png.
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { DEMO_TOKENS, type SignIn, signInThroughApi, users } from '../lib/index.ts'
import { ARTIFACTS, serverAndBrowser } from './frame-support.ts'

const WIDTHS = [
  { width: 320, height: 640 },
  { width: 390, height: 844 },
  { width: 768, height: 1024 },
  { width: 1024, height: 768 },
  { width: 1280, height: 800 },
  { width: 1440, height: 900 },
  { width: 1920, height: 1080 },
  { width: 2560, height: 1440 },
]

/** A truncated text narrower than this reads as a stub ("Acme …"). */
const MIN_TRUNCATED_PX = 96
/** Titles of rows (marked `data-row-title`) need room for a few words. */
const MIN_TITLE_PX = 140

interface Fault {
  kind: string
  what: string
}

/** What reads badly in the page's main area as it stands. */
function faultsOf(page: Page, minTruncated: number, minTitle: number): Promise<Fault[]> {
  // No named inner functions: the runner's compiler would wrap them in a helper the page does not have.
  return page.evaluate(
    ([minTrunc, minTitleWidth]) => {
      const faults: { kind: string; what: string }[] = []
      const main = document.querySelector('main') ?? document.body
      const labels = new Map<Element, string>()
      for (const el of main.querySelectorAll('*'))
        labels.set(el, `${el.tagName.toLowerCase()} "${(el.textContent ?? '').trim().replace(/\s+/g, ' ').slice(0, 40)}"`)
      const vw = document.documentElement.clientWidth

      // Nothing wider than the screen.
      if (document.documentElement.scrollWidth > vw + 1)
        faults.push({ kind: 'page scrolls sideways', what: `${document.documentElement.scrollWidth} > ${vw}` })
      for (const el of main.querySelectorAll('*')) {
        const r = el.getBoundingClientRect()
        if (r.width === 0 || r.height === 0) continue
        const style = getComputedStyle(el)
        if (style.position === 'fixed') continue
        if (r.right > vw + 1 && !el.closest('[data-scroll-x]')) {
          let clipped = false
          for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
            if (getComputedStyle(a).overflowX !== 'visible' && a.getBoundingClientRect().right <= vw + 1) clipped = true
          }
          if (!clipped) faults.push({ kind: 'past the right edge', what: labels.get(el) })
        }
        // Truncated texts keep a readable width; row titles more so.
        if (
          style.textOverflow === 'ellipsis' &&
          r.width > 2 &&
          !el.matches('input, textarea, select') &&
          el.scrollWidth > el.clientWidth + 1
        ) {
          const min = el.hasAttribute('data-row-title') ? minTitleWidth : minTrunc
          if (r.width < min) faults.push({ kind: `truncated to ${Math.round(r.width)} px`, what: labels.get(el) })
        }
      }

      // Text boxes, clipped by the boxes that hide their overflow; chips count as a whole.
      type Box = { el: Element; l: number; t: number; r: number; b: number }
      const boxes: Box[] = []
      const walker = document.createTreeWalker(main, NodeFilter.SHOW_TEXT)
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        if (!n.textContent?.trim()) continue
        const el = n.parentElement!
        if (getComputedStyle(el).visibility === 'hidden') continue
        const range = document.createRange()
        range.selectNodeContents(n)
        for (const line of range.getClientRects()) {
          let l = line.left
          let t = line.top
          let r = line.right
          let b = line.bottom
          for (let a: Element | null = el; a && a !== document.documentElement; a = a.parentElement) {
            const s = getComputedStyle(a)
            if (s.overflowX !== 'visible' || s.overflowY !== 'visible' || s.clip !== 'auto') {
              const c = a.getBoundingClientRect()
              l = Math.max(l, c.left)
              t = Math.max(t, c.top)
              r = Math.min(r, c.right)
              b = Math.min(b, c.bottom)
            }
          }
          if (r - l > 1.5 && b - t > 1.5) boxes.push({ el, l, t, r, b })
        }
      }
      for (const chip of main.querySelectorAll('[data-priority], [data-count]')) {
        const c = chip.getBoundingClientRect()
        if (c.width > 0) boxes.push({ el: chip, l: c.left, t: c.top, r: c.right, b: c.bottom })
      }
      for (let i = 0; i < boxes.length; i++) {
        for (let j = i + 1; j < boxes.length; j++) {
          const a = boxes[i]!
          const b = boxes[j]!
          if (a.el === b.el || a.el.contains(b.el) || b.el.contains(a.el)) continue
          const w = Math.min(a.r, b.r) - Math.max(a.l, b.l)
          const h = Math.min(a.b, b.b) - Math.max(a.t, b.t)
          if (w > 1 && h > 1) faults.push({ kind: 'overlap', what: `${labels.get(a.el)} and ${labels.get(b.el)}` })
        }
      }

      // Narrow screens: a short page still reaches the tab bar.
      const tabs = document.querySelector('nav[aria-label="Tabs"]')
      const column = document.querySelector('[data-page-column]')
      if (tabs && column && document.documentElement.scrollHeight <= innerHeight + 1) {
        const gap = tabs.getBoundingClientRect().top - column.getBoundingClientRect().bottom
        if (gap > 1) faults.push({ kind: 'page area ends early', what: `${Math.round(gap)} px above the tab bar` })
      }
      return faults
    },
    [minTruncated, minTitle] as const,
  )
}

/** Waits until the page has loaded what it shows: no requests running, no loading placeholders left. */
async function settle(page: Page) {
  await page.waitForLoadState('networkidle')
  await page
    .waitForFunction(() => !document.querySelector('[role="status"][aria-label^="Loading"]'), undefined, { timeout: 10_000 })
    .catch(() => {})
  await page.evaluate(() => document.fonts.ready)
  await page.waitForTimeout(250)
}

describe('every page at every width', () => {
  const env = serverAndBrowser()

  async function sweep(user: SignIn | null, pages: (projectId: string, clientId: string) => [string, string][]) {
    const found: string[] = []
    mkdirSync(ARTIFACTS, { recursive: true })
    for (const viewport of WIDTHS) {
      const { page, context } = await env.browser.newPage({ viewport })
      let projectId = ''
      let clientId = ''
      if (user) {
        const tokens = await signInThroughApi(page, user, { baseUrl: env.ds.url, path: '/notifications' })
        const list = (await (
          await fetch(`${env.ds.url}/api/v1/projects`, { headers: { authorization: `Bearer ${tokens.access_token}` } })
        ).json()) as { data?: { id: string; name: string }[] }
        projectId = list.data?.find((p) => p.name === 'Acme storefront')?.id ?? ''
        const clients = (await (
          await fetch(`${env.ds.url}/api/v1/clients`, { headers: { authorization: `Bearer ${tokens.access_token}` } })
        ).json()) as { data?: { id: string }[] }
        clientId = clients.data?.[0]?.id ?? ''
      }
      for (const [name, path] of pages(projectId, clientId)) {
        await page.goto(`${env.ds.url}${path}`)
        await settle(page)
        // The whole page where the window scrolls; the page column scrolls on its own on wide screens.
        await page.screenshot({ path: join(ARTIFACTS, `widths-${name}-${viewport.width}.png`), fullPage: viewport.width < 1024 })
        for (const f of await faultsOf(page, MIN_TRUNCATED_PX, MIN_TITLE_PX))
          found.push(`${name} at ${viewport.width}: ${f.kind}: ${f.what}`)
      }
      await context.close()
    }
    assert.deepEqual([...new Set(found)], [])
  }

  it('signed-in pages read well from 320 to 2560 px', { timeout: 300_000 }, () =>
    sweep(users.owner, (id, client) => [
      ['home', '/'],
      ['my-work', '/work'],
      ['inbox', '/notifications'],
      ['projects', '/projects'],
      ['project', `/projects/${id}`],
      ['board', `/projects/${id}/board`],
      ['labels', `/projects/${id}/labels`],
      ['clients', '/clients'],
      ['client', `/clients/${client}`],
      ['internal', '/internal'],
      ['settings', '/settings'],
      ['settings-profile', '/settings/profile'],
      ['settings-notifications', '/settings/notifications'],
      ['settings-about', '/settings/about'],
      ['settings-company', '/settings/company'],
      ['settings-gitea', '/settings/gitea'],
      ['not-found', '/no-such-page'],
      ['error', '/error?code=403'],
    ]),
  )

  it('signed-out pages read well from 320 to 2560 px', { timeout: 300_000 }, () =>
    sweep(null, () => [
      ['login', '/login'],
      ['invite', `/invite#${DEMO_TOKENS.invite.valid}`],
      ['reset-password', `/reset-password#${DEMO_TOKENS.reset.valid}`],
      ['verify-email', `/verify_email?id=${DEMO_TOKENS.verify.valid.id}&code=${DEMO_TOKENS.verify.valid.code}`],
    ]),
  )

  it('site administration reads well from 320 to 2560 px', { timeout: 300_000 }, () =>
    sweep(users.siteAdmin, () => [['settings-instance', '/settings/instance']]),
  )

  it('the forced password change reads well from 320 to 2560 px', { timeout: 300_000 }, () =>
    sweep(users.tempPassword, () => [['change-password', '/change-password']]),
  )
})
