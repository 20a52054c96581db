// Opens the new-issue sheet for a project once its record, repositories and board are known.
import { shallowRef } from 'vue'
import { toast } from 'vue-sonner'
import { errorMessage } from '@/api'
import { useSidebarProjects } from '@/features/frame'
import type { Project, ProjectRepo } from '@quillbank/contract'
import { newIssuePlan } from './newIssuePlan'

export interface NewIssueTarget {
  project: Project
  repos: ProjectRepo[]
}

export function useNewIssueLauncher() {
  const sidebar = useSidebarProjects({ immediate: false })
  /** The project the sheet is open for, or null. */
  const target = shallowRef<NewIssueTarget | null>(null)

  async function open(projectId: string): Promise<void> {
    const project = sidebar.data.value.find((p) => p.id === projectId) ?? null
    const plan = newIssuePlan(project)
    if (plan.kind === 'loading') {
      toast.info('Project is still loading')
      return
    }
    if (plan.kind === 'no-repo') {
      toast.warning('No repository to create in', { description: 'Link a repository you can write to.' })
      return
    }
    try {
      target.value = { project: project!, repos: plan.repos }
    } catch (e) {
      toast.error('Could not open the form', { description: errorMessage(e) })
    }
  }

  function close() {
    target.value = null
  }

  return { target, open, close }
}
