#!/usr/bin/env node
// Test stand-in for the system browser: registered as the http(s) handler of a test profile, it follows the
// address in headless Chromium, approves the Gitea sign-in, and hands the page's quillbank:// link to the
// shell as the operating system would (a second launch that reaches the running instance).
import { spawnSync } from 'node:child_process'
import { appendFileSync } from 'node:fs'
import { chromium } from 'playwright-core'

const url = process.argv[2] ?? ''
const log = (line) => {
  if (process.env.QB_SYSTEM_BROWSER_LOG) appendFileSync(process.env.QB_SYSTEM_BROWSER_LOG, `${line}\n`)
}
log(`open ${url}`)

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium',
  headless: true,
  args: ['--disable-gpu', '--no-first-run'],
})
try {
  const page = await browser.newPage()
  await page.goto(url)
  await page.getByRole('button', { name: 'Authorize' }).click()
  const open = page.getByRole('link', { name: 'Open Quillbank' })
  await open.waitFor({ timeout: 20_000 })
  const link = (await open.getAttribute('href')) ?? ''
  log(`link ${link}`)
  const r = spawnSync(process.env.QB_SHELL_BIN ?? 'quillbank', [link], { encoding: 'utf8', timeout: 30_000 })
  log(`handed over ${r.status}`)
} catch (e) {
  log(`failed ${e instanceof Error ? e.message : String(e)}`)
  process.exitCode = 1
} finally {
  await browser.close()
}
