// Named values shared by every caller: created once with init(), then the same ref everywhere.
import { ref, type Ref } from 'vue'

const values = new Map<string, Ref<unknown>>()

export function useSharedState<T>(key: string, init: () => T): Ref<T> {
  let value = values.get(key)
  if (!value) {
    value = ref(init()) as Ref<unknown>
    values.set(key, value)
  }
  return value as Ref<T>
}
