import { after } from 'node:test'
import { parseCli } from '../src/cli.ts'
import { listen, type Running } from '../src/server.ts'
import { DEFAULT_DEMO_PASSWORD } from '../src/demo.ts'

export const PW = DEFAULT_DEMO_PASSWORD

export interface TestServer extends Running {
  call: (path: string, init?: { method?: string; token?: string; body?: unknown; headers?: Record<string, string> }) => Promise<{ status: number; body: any; headers: Headers }>
  login: (username: string, password?: string) => Promise<{ access_token: string; refresh_token: string }>
  dev: (path: string, body?: unknown, method?: string) => Promise<any>
}

/** A devserver on a free loopback port for this test file, stopped when the file ends. */
export async function startServer(flags: string[] = []): Promise<TestServer> {
  const cli = parseCli(['--dev-control', ...flags], {})
  const running = await listen(cli, 0, '127.0.0.1', () => {})
  after(() => running.close())
  const call: TestServer['call'] = async (path, init = {}) => {
    const headers: Record<string, string> = { accept: 'application/json', ...init.headers }
    if (init.token) headers['authorization'] = `Bearer ${init.token}`
    if (init.body !== undefined) headers['content-type'] = 'application/json'
    const res = await fetch(running.url + (path.startsWith('/__dev') || path.startsWith('/api/') ? path : `/api/v1${path}`), {
      method: init.method ?? (init.body === undefined ? 'GET' : 'POST'),
      headers,
      body: init.body === undefined ? undefined : JSON.stringify(init.body),
    })
    const text = await res.text()
    let body: any = text
    try {
      body = text ? JSON.parse(text) : null
    } catch {}
    return { status: res.status, body, headers: res.headers }
  }
  const login: TestServer['login'] = async (username, password = PW) => {
    const r = await call('/auth/login', { body: { username, password } })
    if (r.status !== 200) throw new Error(`login ${username}: ${r.status} ${JSON.stringify(r.body)}`)
    return r.body.data
  }
  const dev: TestServer['dev'] = async (path, body, method) => {
    const r = await call(`/__dev${path}`, { body, method })
    if (r.status >= 400) throw new Error(`dev ${path}: ${r.status} ${JSON.stringify(r.body)}`)
    return r.body.data
  }
  return { ...running, call, login, dev }
}
