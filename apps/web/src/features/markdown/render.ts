// One cache of rendered markdown for the whole app, filled in batches through the server's renderer.
import { ref, shallowRef, toValue, watch, type MaybeRefOrGetter, type Ref } from 'vue'
import { api } from '@/api'

export const RENDER_BATCH = 50
export const RENDER_MAX_BYTES = 65_536

const rendered = new Map<string, string>()
// Texts on their way, so two views of the same repo do not ask for them twice.
const inFlight = new Set<string>()
// Bumped after each batch so every lookup is evaluated again.
const version = ref(0)

const cacheKey = (repoId: string, text: string) => `${repoId}\u0000${text}`

/** UTF-8 size without encoding when the length alone decides. */
export function utf8Size(text: string): number {
  if (text.length > RENDER_MAX_BYTES) return text.length
  if (text.length * 3 <= RENDER_MAX_BYTES) return text.length
  return new TextEncoder().encode(text).length
}

export const renderable = (text: string) => text.trim() !== '' && utf8Size(text) <= RENDER_MAX_BYTES

/** The distinct texts still to render for this repo, in batches. */
export function renderBatches(repoId: string, texts: readonly string[], batch = RENDER_BATCH): string[][] {
  const todo = [...new Set(texts)].filter(
    (t) => renderable(t) && !rendered.has(cacheKey(repoId, t)) && !inFlight.has(cacheKey(repoId, t)),
  )
  const out: string[][] = []
  for (let i = 0; i < todo.length; i += batch) out.push(todo.slice(i, i + batch))
  return out
}

export function cachedHtml(repoId: string | null | undefined, text: string): string | undefined {
  return repoId ? rendered.get(cacheKey(repoId, text)) : undefined
}

/** Tests start from an empty cache. */
export function forgetRendered() {
  rendered.clear()
  inFlight.clear()
}

export interface RenderedTexts {
  html: (text: string) => string | undefined
  pending: Ref<boolean>
}

/** Renders the texts of a repo; failures leave texts unrendered so they show as plain text. */
export function useRenderedMarkdown(
  repoId: MaybeRefOrGetter<string | null | undefined>,
  texts: MaybeRefOrGetter<readonly string[]>,
): RenderedTexts {
  const pending = shallowRef(false)
  let run = 0

  async function renderAll(id: string, list: readonly string[]) {
    const mine = ++run
    const batches = renderBatches(id, list)
    if (batches.length === 0) {
      pending.value = false
      return
    }
    pending.value = true
    for (const batch of batches) {
      const keys = batch.map((t) => cacheKey(id, t))
      keys.forEach((k) => inFlight.add(k))
      try {
        const reply = await api.markdown.renderMarkdown(id, batch)
        const html = reply.data?.html ?? []
        batch.forEach((t, i) => {
          if (typeof html[i] === 'string') rendered.set(cacheKey(id, t), html[i])
        })
        version.value++
      } catch {
        // shown as plain text
      } finally {
        keys.forEach((k) => inFlight.delete(k))
      }
      if (mine !== run) return
    }
    pending.value = false
  }

  watch(
    () => [toValue(repoId), [...toValue(texts)]] as const,
    ([id, list]) => {
      if (!id) {
        run++
        pending.value = false
        return
      }
      void renderAll(id, list)
    },
    { immediate: true, deep: true },
  )

  return {
    html: (text: string) => {
      void version.value
      return cachedHtml(toValue(repoId), text)
    },
    pending,
  }
}
