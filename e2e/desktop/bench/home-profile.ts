// For apps/desktop/bench/page.sh: a devserver and a profile in which the shell starts signed in on Home.
// Signs in once through the real sign-in form with "remember" (tokens in the session's keychain), closes
// the shell, prints one line "home-profile: NAME=value ..." (the profile's environment) and keeps the
// devserver up until stdin closes.
// Run inside the bench's D-Bus session with an unlocked keyring: node --import tsx bench/home-profile.ts
import { DEMO_PASSWORD, hashOf, launchApp, signInWithForm, startDevserver, waitUntil } from '../lib/index.ts'
import { makeProfile } from '../lib/profile.ts'

const server = await startDevserver()
const profile = makeProfile('qb-bench-home-')
const stop = async () => {
  await server.stop()
  profile.remove()
}
try {
  profile.writeServer(server.url)
  const app = await launchApp({ profile, bin: process.env.QUILLBANK_BIN })
  try {
    await app.waitForPage()
    await signInWithForm(app, 'olivia', DEMO_PASSWORD, { remember: true })
    await waitUntil(async () => (await hashOf(app)) === '#/', 15_000, 'Home')
  } finally {
    await app.close()
  }
} catch (e) {
  await stop()
  console.error(`home-profile: ${(e as Error).message}`)
  process.exit(1)
}
console.log(
  `home-profile: ${Object.entries(profile.env)
    .map(([k, v]) => `${k}=${v}`)
    .join(' ')}`,
)
process.stdin.resume()
process.stdin.on('end', () => void stop().then(() => process.exit(0)))
