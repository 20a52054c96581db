// Renders static/favicon.svg into the PNG and ICO icons with the system Chromium. Run by hand after changing the mark.
import { readFileSync, writeFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'

const dir = fileURLToPath(new URL('../static/', import.meta.url))
const svg = readFileSync(dir + 'favicon.svg', 'utf8')
const sizes = { 'favicon-32.png': 32, 'apple-touch-icon.png': 180, 'icon-192.png': 192, 'icon-512.png': 512 }

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium' })
try {
  const page = await browser.newPage()
  const render = async (size, full) => {
    await page.setViewportSize({ width: size, height: size })
    // Home-screen icons are drawn edge to edge; the favicon keeps its rounded corners.
    const body = full ? svg.replace(/rx="14"/, 'rx="0"') : svg
    await page.setContent(
      `<html><body style="margin:0;background:transparent">${body.replace('<svg ', `<svg width="${size}" height="${size}" `)}</body></html>`,
    )
    return page.screenshot({ omitBackground: true })
  }
  for (const [name, size] of Object.entries(sizes)) writeFileSync(dir + name, await render(size, size >= 180))
  // An ICO holding one 32×32 PNG image.
  const png = await render(32, false)
  const head = Buffer.alloc(22)
  head.writeUInt16LE(0, 0)
  head.writeUInt16LE(1, 2)
  head.writeUInt16LE(1, 4)
  head.writeUInt8(32, 6)
  head.writeUInt8(32, 7)
  head.writeUInt16LE(1, 10)
  head.writeUInt16LE(32, 12)
  head.writeUInt32LE(png.length, 14)
  head.writeUInt32LE(22, 18)
  writeFileSync(dir + 'favicon.ico', Buffer.concat([head, png]))
} finally {
  await browser.close()
}
