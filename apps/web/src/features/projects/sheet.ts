// The creation sheet's decisions: which repository modes are open, what the new repository is called,
// which board template goes with the request.
import type { CreateProjectBody, Methodology } from '@quillbank/contract'

export type BoardTemplate = 'scrum' | 'kanban'
export type TemplateChoice = BoardTemplate | 'none'
export type RepoMode = 'none' | 'create' | 'link'

export const TEMPLATE_LABELS: Record<TemplateChoice, string> = { scrum: 'Scrum', kanban: 'Kanban', none: 'No board' }

export const TEMPLATE_COLUMNS: Record<BoardTemplate, string> = {
  scrum: 'Backlog, Sprint Backlog, In Progress, In Review, QA, Done',
  kanban: 'Backlog, To Do, In Progress, In Review, Done',
}

export const METHODOLOGY_HINTS: Record<Methodology, string> = {
  scrum: 'Sprints, a backlog and a sprint board.',
  kanban: 'One continuous board, no sprints.',
}

/** The repository name Gitea gets for a project name. */
export function repoSlug(name: string): string {
  const s = name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 100)
    .replace(/-+$/, '')
  return s || 'project'
}

export const repoPreviewText = (repoOrg: string, name: string) => `Creates ${repoOrg}/${repoSlug(name)} as private.`

export interface RepoAvailabilityInput {
  /** Gitea configured on the server: null until known. */
  configured: boolean | null
  /** The auth store met a not-configured answer for the caller's Gitea connection. */
  authNotConfigured: boolean
  repoOrg: string
  /** The caller's Gitea connection has been loaded. */
  connectionLoaded: boolean
  connected: boolean
}

export interface RepoAvailability {
  /** Why no repository can be created; empty when it can, or while that is not known yet. */
  createReason: string
  canCreate: boolean
  /** Why no repository can be linked; empty when it can, or while that is not known yet. */
  linkReason: string
  canLink: boolean
}

export function repoAvailability(i: RepoAvailabilityInput): RepoAvailability {
  let createReason = ''
  if (i.configured === false || i.authNotConfigured) createReason = 'Gitea is not configured.'
  else if (i.configured === true && i.repoOrg === '') createReason = 'No Gitea organization is configured.'
  else if (i.connectionLoaded && !i.connected) createReason = 'Connect Gitea in Settings to create a repository.'
  return {
    createReason,
    canCreate: createReason === '' && i.configured === true && i.connectionLoaded,
    linkReason: i.configured === false || i.authNotConfigured ? 'Gitea is not configured.' : '',
    canLink: i.configured === true && !i.authNotConfigured,
  }
}

/** The mode that applies: the chosen one when it is possible, else none. */
export function effectiveRepoMode(chosen: RepoMode, a: RepoAvailability): RepoMode {
  if (chosen === 'create') return a.canCreate ? 'create' : 'none'
  if (chosen === 'link') return a.canLink ? 'link' : 'none'
  return 'none'
}

/** The text shown in place of an impossible mode's controls. */
export function unavailableText(chosen: RepoMode, a: RepoAvailability): string {
  if (chosen === 'create' && !a.canCreate) return a.createReason
  if (chosen === 'link' && !a.canLink) return a.linkReason
  return ''
}

/** The chosen mode waits for Gitea's status or the caller's connection: nothing to show or send yet. */
export const repoModePending = (chosen: RepoMode, a: RepoAvailability) =>
  chosen !== 'none' && effectiveRepoMode(chosen, a) === 'none' && unavailableText(chosen, a) === ''

export interface Templates {
  create: BoardTemplate
  alsoAdd: BoardTemplate
  link: TemplateChoice
}

export const initialTemplates = (): Templates => ({ create: 'scrum', alsoAdd: 'scrum', link: 'scrum' })

/** A methodology choice carries over to the templates; a link template of "No board" stays. */
export function templatesForMethodology(t: Templates, m: Methodology): Templates {
  return { create: m, alsoAdd: m, link: t.link === 'none' ? 'none' : m }
}

export interface LinkBoards {
  /** Titles of the chosen repository's boards. */
  existing: string[]
  /** "Also add" chosen rather than "Use existing". */
  alsoAdd: boolean
}

/** The board to add to a linked repository, if any. */
export function linkTemplate(t: Templates, boards: LinkBoards): BoardTemplate | undefined {
  if (boards.existing.length > 0) return boards.alsoAdd ? t.alsoAdd : undefined
  return t.link === 'none' ? undefined : t.link
}

export const existingBoardsText = (titles: string[]) => `This repo already has a board: ${titles.join(', ')}`

export interface SheetInput {
  name: string
  notes: string
  methodology: Methodology
  ownerOnly: boolean
  isOwner: boolean
  mode: RepoMode
  templates: Templates
  linkChoice: string
  linkBoards: LinkBoards
}

export type SheetCheck = { ok: true; body: CreateProjectBody } | { ok: false; field?: 'name'; message: string }

/** Validates the sheet and builds the request for the effective mode. */
export function createProjectBody(i: SheetInput): SheetCheck {
  const name = i.name.trim()
  if (name === '') return { ok: false, field: 'name', message: 'Name is required.' }
  if (i.mode === 'link' && i.linkChoice === '')
    return { ok: false, message: 'Choose a repository to link, or pick another option.' }
  const body: CreateProjectBody = { name, notes: i.notes.trim(), methodology: i.methodology, create_repo: i.mode === 'create' }
  if (i.isOwner && i.ownerOnly) body.owner_only = true
  if (i.mode === 'create') body.board_template = i.templates.create
  if (i.mode === 'link') {
    body.link_repo = i.linkChoice
    const t = linkTemplate(i.templates, i.linkBoards)
    if (t) body.board_template = t
    if (t && i.linkBoards.existing.length > 0) body.add_board_anyway = true
  }
  return { ok: true, body }
}

export interface SetupToasts {
  warning?: string
  notice?: string
}

/** What the Gitea setup reported, as the two follow-up toasts. */
export function setupToasts(setup: { errors?: unknown; notices?: unknown } | null | undefined): SetupToasts {
  const list = (v: unknown) => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [])
  const errors = list(setup?.errors)
  const notices = list(setup?.notices)
  return { ...(errors.length ? { warning: errors.join(' ') } : {}), ...(notices.length ? { notice: notices.join(' ') } : {}) }
}
