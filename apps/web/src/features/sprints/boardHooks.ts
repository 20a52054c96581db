// What the boards area asks of sprints: the active sprint of a project and a client, for its sprint filter.
import { computed } from 'vue'
import { useSprintOptions } from './composables/useSprintOptions'

export const sprintBoardHooks = {
  useActiveSprint(projectId: () => string | undefined, clientId: () => string | undefined) {
    const options = useSprintOptions(projectId, clientId)
    return computed(() => (options.active.value ? { id: options.active.value.id, name: options.active.value.name } : null))
  },
}
