// The frame remembers the projects and project pages the user opens, for the palette and the sidebar.
import { computed, watch, type Ref } from 'vue'
import { useRoute } from 'vue-router'
import type { Project } from '@quillbank/contract'
import { isNavActive, useNavItems } from './useNavItems'
import { useRecent, useRecentProjects } from './useRecent'
import { isProjectPageActive, projectPages } from '@/features/projects'

export function useRecentRecording(currentId: Ref<string | null>, project: Ref<Project | null>, pageHeading: Ref<string>) {
  const route = useRoute()
  const recent = useRecent()
  const recentProjects = useRecentProjects()
  const { items } = useNavItems()

  watch(
    currentId,
    (id) => {
      if (id) recentProjects.record(id)
    },
    { immediate: true },
  )

  const pageLabel = computed(() => {
    if (!currentId.value) return ''
    const page = projectPages({ id: currentId.value, methodology: project.value?.methodology }).find((p) =>
      isProjectPageActive(p, route.path),
    )
    return page?.label ?? items.value.find((i) => isNavActive(i, route.path))?.label ?? pageHeading.value
  })

  watch(
    [() => route.path, pageLabel, () => project.value?.name],
    ([path, label, name]) => {
      if (!currentId.value || !name || !label) return
      recent.record({ key: `page:${path}`, kind: 'page', title: label, subtitle: name, to: path })
    },
    { immediate: true },
  )
}
