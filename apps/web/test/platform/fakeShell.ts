// A stand-in for the shell's page runtime: bound methods by "Service.Method", and an event bus that, like the
// shell, delivers an emitted event to every window including the sender.
import { vi } from 'vitest'
import type { PageRuntime } from '@/platform/bridge'

export type Method = (...args: unknown[]) => unknown

export function installFakeShell(methods: Record<string, Method> = {}) {
  const listeners = new Map<string, Set<(data: unknown) => void>>()
  const emitted: [string, unknown][] = []
  const call = vi.fn(async (service: string, method: string, ...args: unknown[]) => {
    const fn = methods[`${service}.${method}`]
    if (!fn) throw new Error(`no method ${service}.${method}`)
    return fn(...args)
  })
  const runtime: PageRuntime = {
    call,
    on(event, cb) {
      let set = listeners.get(event)
      if (!set) listeners.set(event, (set = new Set()))
      set.add(cb)
      return () => set!.delete(cb)
    },
    emit(event, data) {
      emitted.push([event, data])
      for (const cb of listeners.get(event) ?? []) cb(data)
    },
    env: { os: 'linux', arch: 'x64' },
  }
  window.quillbank = runtime
  return {
    call,
    emitted,
    methods,
    /** An event as the shell sends it: the value itself, or wrapped in a list. */
    send(event: string, data: unknown) {
      for (const cb of listeners.get(event) ?? []) cb(data)
    },
    uninstall() {
      delete window.quillbank
    },
  }
}
