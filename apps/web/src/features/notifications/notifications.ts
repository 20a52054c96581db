// What the inbox, the bell and the detail pane decide about a notification, kept apart from the components.
import {
  Bell,
  Bot,
  CircleCheck,
  CircleDot,
  Database,
  FolderPlus,
  GitCommitHorizontal,
  GitPullRequest,
  Siren,
  SquareKanban,
  Target,
} from '@lucide/vue'
import type { Component } from 'vue'
import type { Notification, NotificationSource, Project, ProjectRepo, ProjectRole } from '@quillbank/contract'
import { appPath, webAddress } from '@/shared/links'

const KIND_ICONS: Record<string, Component> = {
  incident_opened: Siren,
  incident_resolved: CircleCheck,
  sprint_started: SquareKanban,
  sprint_closed: SquareKanban,
  project_added: FolderPlus,
  bot_issue: Bot,
  gitea_issue: CircleDot,
  gitea_pull: GitPullRequest,
  gitea_commit: GitCommitHorizontal,
  gitea_repository: Database,
  hit_list_due: Target,
}

export function kindIcon(kind: string | null | undefined): Component {
  return (kind && Object.hasOwn(KIND_ICONS, kind) ? KIND_ICONS[kind] : undefined) ?? Bell
}

export function sourceLabel(source: NotificationSource | string): string {
  return source === 'gitea' ? 'Gitea' : 'Dashboard'
}

export function isUnread(n: Pick<Notification, 'read_at'>): boolean {
  return n.read_at === null || n.read_at === undefined
}

/** Where a notification's link leads: a page of this client, an outside address, or nowhere. */
export type LinkTarget = { kind: 'route'; path: string } | { kind: 'external'; url: string } | null

export function linkTarget(link: string | null | undefined): LinkTarget {
  if (typeof link !== 'string') return null
  const value = link.trim()
  if (value === '') return null
  const path = appPath(value)
  if (path) return { kind: 'route', path }
  const url = webAddress(value)
  return url ? { kind: 'external', url } : null
}

// ---------------------------------------------------------------------------------------------------------
// Inbox filters, kept in the URL query without their defaults.

export type InboxFilter = 'all' | 'unread'
export type InboxSource = 'all' | NotificationSource

export interface InboxQuery {
  filter: InboxFilter
  source: InboxSource
  page: number
}

export const INBOX_PER_PAGE = 20

const one = (v: unknown): string | undefined => {
  const x = Array.isArray(v) ? v[0] : v
  return typeof x === 'string' ? x : undefined
}

export function parseInboxQuery(query: Record<string, unknown>): InboxQuery {
  const filter = one(query.filter) === 'unread' ? 'unread' : 'all'
  const s = one(query.source)
  const source: InboxSource = s === 'gitea' || s === 'dashboard' ? s : 'all'
  const p = Number(one(query.page))
  const page = Number.isInteger(p) && p >= 1 ? p : 1
  return { filter, source, page }
}

/** The URL query for the filters: defaults are left out. */
export function inboxQueryToRoute(q: InboxQuery): Record<string, string> {
  const out: Record<string, string> = {}
  if (q.filter !== 'all') out.filter = q.filter
  if (q.source !== 'all') out.source = q.source
  if (q.page > 1) out.page = String(q.page)
  return out
}

export function inboxKey(q: InboxQuery): string {
  return `notifications-page-${q.filter}-${q.source}-${q.page}`
}

export function pageCount(total: number, perPage = INBOX_PER_PAGE): number {
  return Math.max(1, Math.ceil((Number.isFinite(total) ? total : 0) / perPage))
}

/** The page bar: first, last, the current page and one neighbour each side; gaps become ellipses. */
export function pageItems(current: number, pages: number): (number | 'gap')[] {
  const wanted = new Set([1, pages, current - 1, current, current + 1].filter((p) => p >= 1 && p <= pages))
  const sorted = [...wanted].sort((a, b) => a - b)
  const out: (number | 'gap')[] = []
  let previous = 0
  for (const p of sorted) {
    if (p - previous > 1) out.push('gap')
    out.push(p)
    previous = p
  }
  return out
}

/** The reconnect note: Gitea is connected but nothing from Gitea shows where it should. */
export function showGiteaNote(input: {
  giteaConnected: boolean
  source: InboxSource
  page: number
  loaded: boolean
  items: readonly Pick<Notification, 'source'>[]
}): boolean {
  return (
    input.giteaConnected &&
    input.source !== 'dashboard' &&
    input.page === 1 &&
    input.loaded &&
    !input.items.some((n) => n.source === 'gitea')
  )
}

// ---------------------------------------------------------------------------------------------------------
// Gitea links that belong to a repository of one of the user's projects.

export interface GiteaLinkMatch {
  kind: 'issue' | 'pull'
  number: number
  repo: ProjectRepo
  project: Project
}

const escapeRe = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')

export function matchGiteaLink(link: string | null | undefined, projects: readonly Project[]): GiteaLinkMatch | null {
  if (typeof link !== 'string' || link === '') return null
  for (const project of projects) {
    for (const repo of project.repos ?? []) {
      const base = (repo.html_url ?? '').replace(/\/+$/, '')
      if (base === '') continue
      const m = new RegExp(`^${escapeRe(base)}/(issues|pulls)/(\\d+)(?=$|[/?#])`).exec(link)
      if (m) return { kind: m[1] === 'pulls' ? 'pull' : 'issue', number: Number(m[2]), repo, project }
    }
  }
  return null
}

/** The one action of the detail pane. */
export type DetailAction =
  | { kind: 'pull'; label: 'Open pull request'; to: string }
  | { kind: 'route'; label: 'Open'; to: string }
  | { kind: 'external'; label: 'Open in Gitea'; href: string }
  | null

export function detailAction(link: string | null | undefined, projects: readonly Project[]): DetailAction {
  const match = matchGiteaLink(link, projects)
  if (match?.kind === 'pull')
    return { kind: 'pull', label: 'Open pull request', to: `/pulls/${encodeURIComponent(match.repo.id)}/${match.number}` }
  const target = linkTarget(link)
  if (!target) return null
  if (target.kind === 'route') return { kind: 'route', label: 'Open', to: target.path }
  return { kind: 'external', label: 'Open in Gitea', href: target.url }
}

/** The minimal issue the docked issue sheet starts from, before it loads the real one. */
export interface DockedIssue {
  number: number
  title: string
  state: 'open'
  html_url: string
  repo_id: string
  repo_full_name: string
  project_id: string
  role: ProjectRole
}

/** A notification about an issue the user may work on in place; null when the sheet is not for it. */
export function dockedIssueFor(
  n: Pick<Notification, 'title' | 'link'>,
  projects: readonly Project[],
  user: { scopeAll: boolean; canWriteIssues: boolean },
): DockedIssue | null {
  const match = matchGiteaLink(n.link, projects)
  if (!match || match.kind !== 'issue') return null
  const role: ProjectRole | undefined = user.scopeAll ? 'dev' : match.project.my_role
  if (!role || !user.canWriteIssues) return null
  return {
    number: match.number,
    title: n.title,
    state: 'open',
    html_url: n.link!,
    repo_id: match.repo.id,
    repo_full_name: match.repo.full_name,
    project_id: match.project.id,
    role,
  }
}
