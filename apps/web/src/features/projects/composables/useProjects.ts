// What every work screen shares about projects: the Gitea status, the Gitea error wording and CI run states.
import { computed } from 'vue'
import { toast } from 'vue-sonner'
import { errorMessage, statusOf, useApi } from '@/api'
import type { GiteaStatus, HealthState, KnownErrorCode, Project, ProjectRole, RunSummary } from '@quillbank/contract'
import { navigateTo } from '@/shared/navigate'
import { useAuthStore } from '@/features/session'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { projectKeys } from '../queries'

export const GITEA_NOT_CONFIGURED_NOTE = 'Gitea is not connected. Set GITEA_URL and GITEA_TOKEN in the API environment.'

const codeOf = (e: unknown) => {
  const code = (e as { data?: { code?: unknown } } | null)?.data?.code
  return typeof code === 'string' ? code : undefined
}

/** The server has no Gitea set up: its own code, or 503. */
export function isGiteaNotConfigured(e: unknown): boolean {
  return codeOf(e) === 'gitea_not_configured' || statusOf(e) === 503
}

/** Failures of loads that go through Gitea (or another service), in words for the user. */
export function reachErrorText(e: unknown, service = 'Gitea'): string {
  if (isGiteaNotConfigured(e)) return errorMessage(e)
  const unreachable = `Could not reach ${service}. Try again in a moment.`
  const status = statusOf(e)
  if (status === undefined || status >= 500) return unreachable
  const text = errorMessage(e)
  return text.startsWith('[') ? unreachable : text
}

const GITEA_MESSAGES: Partial<Record<KnownErrorCode, { message: string; reconnect?: true }>> = {
  gitea_forbidden: { message: 'Gitea did not allow this with your account.' },
  gitea_reauth_required: { message: 'Reconnect your Gitea account.', reconnect: true },
  gitea_oauth_not_configured: { message: 'Gitea sign-in is not set up.' },
  gitea_not_connected: { message: 'Connect your Gitea account to make changes', reconnect: true },
  gitea_conflict: { message: 'Gitea reported a conflict. Refresh and try again.' },
  column_not_allowed: { message: 'You can only add issues to intake columns.' },
  qx_labels_missing: { message: 'Add the labels to this repository first.' },
  qa_column_only: { message: 'QA can only work on issues in the QA column.' },
  sprint_active: { message: 'Another sprint is already active. Close it first.' },
  sprint_closed: { message: 'This sprint is closed.' },
  sprint_not_planned: { message: 'Only a planned sprint can be started.' },
  sprint_not_active: { message: 'Only an active sprint can be closed.' },
  move_not_allowed: { message: 'Only developers can move cards.' },
  not_issue_author: { message: 'You can only edit issues you created.' },
  branch_exists: { message: 'A branch with that name already exists. Pick another name.' },
}

export interface GiteaErrorView {
  message: string
  /** The user's Gitea connection has to be renewed. */
  reconnect: boolean
}

/** A failed Gitea-backed write as a toast message, and whether to ask for a reconnection. */
export function giteaErrorView(e: unknown): GiteaErrorView {
  const code = codeOf(e)
  const known = code !== undefined && Object.hasOwn(GITEA_MESSAGES, code) ? GITEA_MESSAGES[code as KnownErrorCode] : undefined
  if (known) return { message: known.message, reconnect: known.reconnect === true }
  if (code === 'gitea_rejected') return { message: errorMessage(e), reconnect: false }
  return { message: reachErrorText(e), reconnect: false }
}

/** An error toast titled with what failed; a lapsed connection reloads it and offers "Reconnect". */
export function toastGiteaError(title: string, e: unknown): void {
  const view = giteaErrorView(e)
  if (view.reconnect) {
    void useAuthStore().fetchGitea()
    toast.error(title, {
      description: view.message,
      action: { label: 'Reconnect', onClick: () => void navigateTo('/settings/gitea') },
    })
  } else toast.error(title, { description: view.message })
}

// --- CI run states ---

export const BUSY_RUN_KEYS: readonly string[] = ['running', 'in_progress', 'waiting', 'queued', 'pending', 'blocked', 'requested']
const FAILED_RUN_KEYS: readonly string[] = ['failure', 'failed', 'timed_out', 'startup_failure']

/** A run or a job: what the run-state functions read. */
type RunLike =
  | {
      status?: RunSummary['status'] | null
      conclusion?: RunSummary['conclusion']
      started_at?: string | null
      completed_at?: string | null
    }
  | null
  | undefined

const lower = (v: unknown) => (typeof v === 'string' ? v.toLowerCase() : '')

/** The conclusion when there is one, else the status; lower-cased. */
export function runKey(run: RunLike): string {
  return lower(run?.conclusion) || lower(run?.status)
}

export function runInProgress(run: RunLike): boolean {
  return BUSY_RUN_KEYS.includes(runKey(run))
}

export function runDotState(run: RunLike): HealthState {
  const key = runKey(run)
  if (key === 'success') return 'up'
  if (FAILED_RUN_KEYS.includes(key)) return 'down'
  if (BUSY_RUN_KEYS.includes(key)) return 'warning'
  return 'paused'
}

/** "In progress", "Timed out", "Unknown". */
export function runLabel(run: RunLike): string {
  const key = runKey(run).replace(/_/g, ' ')
  return key ? key.charAt(0).toUpperCase() + key.slice(1) : 'Unknown'
}

export const shortCommit = (sha: string | null | undefined) => (sha ?? '').slice(0, 7)
export const workflowFileName = (path: string | null | undefined) => (path ?? '').split('/').pop() ?? ''

const millis = (t: string | null | undefined) => {
  const ms = t ? Date.parse(t) : NaN
  return Number.isFinite(ms) ? ms : undefined
}

/** How long the run took, or has been running; null before it started. */
export function runDuration(run: RunLike, now: number = Date.now()): number | null {
  const start = millis(run?.started_at)
  if (start === undefined) return null
  return (millis(run?.completed_at) ?? now) - start
}

const runTime = (run: RunSummary) => millis(run.started_at) ?? millis(run.completed_at) ?? Number.NEGATIVE_INFINITY

/** The newest of the repositories' latest runs. */
export function latestProjectRun(project: Pick<Project, 'repos'>): RunSummary | null {
  let best: RunSummary | null = null
  for (const r of project.repos ?? []) {
    const run = r.latest_run
    if (run && (best === null || runTime(run) > runTime(best))) best = run
  }
  return best
}

/** Repositories whose latest run failed. */
export function failingRepoCount(project: Pick<Project, 'repos'>): number {
  return (project.repos ?? []).filter((r) => r.latest_run && runDotState(r.latest_run) === 'down').length
}

// --- projects ---

const ROLE_LABELS: Partial<Record<string, string>> = { dev: 'Dev', qa: 'QA', pm: 'PM' }

export function projectRoleLabel(role: ProjectRole | string | null | undefined): string {
  return ROLE_LABELS[role ?? ''] ?? 'Read only'
}

/** "repository" for one, "repositories" otherwise. */
export const repositoryNoun = (n: number) => (n === 1 ? 'repository' : 'repositories')

/**
 * Whether Gitea is set up on the server (null until the first answer) and the organisation new repositories go
 * to. A not-configured answer reads as configured false rather than as a failure.
 */
export function useGiteaStatus(options: { immediate?: boolean } = {}) {
  const api = useApi()
  const query = useKeyedQuery<GiteaStatus | null>(
    projectKeys.giteaStatus(),
    async ({ signal }) => {
      try {
        return (await api.gitea.status(signal)).data ?? null
      } catch (e) {
        if (isGiteaNotConfigured(e)) return { configured: false, repo_org: '' }
        throw e
      }
    },
    { default: () => null, staleTime: 5 * 60_000, immediate: options.immediate },
  )
  const configured = computed<boolean | null>(() => (query.data.value ? query.data.value.configured === true : null))
  const repoOrg = computed(() => query.data.value?.repo_org ?? '')
  return { configured, repoOrg, query }
}

export function useProjects(options: { immediate?: boolean } = {}) {
  const { configured, repoOrg, query } = useGiteaStatus(options)
  return { configured, repoOrg, giteaStatus: query, toastGiteaError, reachErrorText, isGiteaNotConfigured }
}
