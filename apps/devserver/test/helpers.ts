import { after } from 'node:test'
import { type DevserverOptions, type StartedDevserver, startDevserver } from '@quillbank/testkit'

/** A devserver for this test file, stopped when the file ends. */
export async function startServer(opts: DevserverOptions = {}): Promise<StartedDevserver> {
  const ds = await startDevserver(opts)
  after(() => ds.stop())
  return ds
}
