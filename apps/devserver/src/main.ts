import { parseCli } from './cli.ts'
import { demoLinkLines, demoUserLines } from './demo.ts'
import { listen } from './server.ts'

async function main() {
  let cli
  try {
    cli = parseCli(process.argv.slice(2))
  } catch (e) {
    console.error((e as Error).message)
    process.exit(2)
  }
  if (cli.printDemoUsers) {
    for (const line of [...demoUserLines(cli.demoPassword), ...demoLinkLines(`http://${cli.host}:${cli.port}`)]) console.log(line)
    return
  }
  const running = await listen(cli, cli.port, cli.host)
  console.log(`devserver listening on ${running.url}`)
  console.log(
    `devserver: web client from ${cli.webDir}${cli.updatesDir ? `; updates from ${cli.updatesDir}` : ''}${cli.devControl ? '; /__dev/ control API on' : cli.mailView ? `; sent mail at ${running.url}/__dev/mail` : ''}`,
  )
  let stopping = false
  const stop = () => {
    if (stopping) return
    stopping = true
    running.close().then(() => process.exit(0))
    setTimeout(() => process.exit(0), 2000).unref()
  }
  process.on('SIGTERM', stop)
  process.on('SIGINT', stop)
}

void main()
