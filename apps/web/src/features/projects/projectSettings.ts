// The settings section's decisions: what the General form sends, the methodology switch texts, the
// default-board choices and the Gitea access check in words.
import type { Methodology, UpdateProjectBody } from '@quillbank/contract'
import type { ProjectBoardEntry } from '@/features/boards'
import type { AccessCheck, AccessCheckMember, ProjectSettings, ProjectSettingsBody } from '@quillbank/contract'

export interface GeneralForm {
  name: string
  notes: string
  ownerOnly: boolean
}

export type GeneralCheck = { ok: true; body: UpdateProjectBody } | { ok: false; field: 'name'; message: string }

export const generalChanged = (form: GeneralForm, saved: GeneralForm) =>
  form.name !== saved.name || form.notes !== saved.notes || form.ownerOnly !== saved.ownerOnly

/** Trimmed name and notes; `owner_only` only from an Owner who changed it. */
export function generalBody(form: GeneralForm, saved: GeneralForm, isOwner: boolean): GeneralCheck {
  const name = form.name.trim()
  if (name === '') return { ok: false, field: 'name', message: 'Name is required.' }
  const body: UpdateProjectBody = { name, notes: form.notes.trim() }
  if (isOwner && form.ownerOnly !== saved.ownerOnly) body.owner_only = form.ownerOnly
  return { ok: true, body }
}

export const METHODOLOGY_LABELS: Record<Methodology, string> = { scrum: 'Scrum', kanban: 'Kanban' }
export const METHODOLOGY_CARDS: Record<Methodology, string> = {
  scrum: 'Sprints, a backlog and a sprint board',
  kanban: 'One continuous board, no sprints',
}

export function methodologySwitchText(to: Methodology) {
  const label = METHODOLOGY_LABELS[to]
  return {
    title: `Switch to ${label}?`,
    body:
      to === 'kanban'
        ? 'Sprints are hidden, not deleted. Open sprint issues stay where they are on the board.'
        : 'Sprints come back as they were.',
    confirm: `Switch to ${label}`,
    done: `Now a ${to} project`,
  }
}

export const boardValue = (b: Pick<ProjectBoardEntry, 'repoId' | 'boardId'>) => `${b.repoId}|${b.boardId}`

export function parseBoardValue(v: string): { project_repo_id: string; board_id: number } | null {
  const at = v.lastIndexOf('|')
  const id = Number(v.slice(at + 1))
  if (at <= 0 || !Number.isInteger(id)) return null
  return { project_repo_id: v.slice(0, at), board_id: id }
}

/** A board's title, with its repository when the project has more than one. */
export const boardOptionLabel = (b: ProjectBoardEntry, repoCount: number) =>
  repoCount > 1 ? `${b.title} (${b.repoFullName})` : b.title

/** What a bot switch sends: every setting except availability, the changed one overwritten. */
export function settingsBody(current: ProjectSettings, key: keyof ProjectSettingsBody, value: boolean): ProjectSettingsBody {
  return {
    auto_issue_on_ci_failed: current.auto_issue_on_ci_failed,
    comment_on_resolve: current.comment_on_resolve,
    [key]: value,
  }
}

/** The answer merged into the shown settings; an empty answer keeps what was sent. */
export function mergeSettings(
  current: ProjectSettings,
  sent: ProjectSettingsBody,
  answer: Partial<ProjectSettings> | null | undefined,
): ProjectSettings {
  return { ...current, ...sent, ...(answer && typeof answer === 'object' ? answer : {}) }
}

// --- access check ---

const INFO_CODES = new Set(['info_gitea_admin_rights'])
/** Reported per repository but about the member, not the repository. */
const ONCE_PER_MEMBER = new Set(['no_gitea_login', 'info_gitea_admin_rights'])

export function problemText(code: string, repo: string): string {
  switch (code) {
    case 'no_gitea_login':
      return 'No Gitea account linked'
    case 'dev_needs_code_write':
      return `Developer without code write in ${repo}`
    case 'needs_issue_write':
      return `Needs write access to issues in ${repo}`
    case 'needs_projects_write':
      return `Needs write access to projects (boards) in ${repo}`
    case 'info_gitea_admin_rights':
      return 'Has admin rights in Gitea (more than their role needs)'
    default:
      return code
  }
}

export interface ProblemLine {
  text: string
  /** Informational: drawn muted, not counted as needing attention. */
  info: boolean
}

export function memberProblems(m: Pick<AccessCheckMember, 'repos'>): ProblemLine[] {
  const seenCodes = new Set<string>()
  const seenTexts = new Set<string>()
  const out: ProblemLine[] = []
  for (const r of m.repos ?? [])
    for (const code of r.problems ?? []) {
      if (ONCE_PER_MEMBER.has(code)) {
        if (seenCodes.has(code)) continue
        seenCodes.add(code)
      }
      const text = problemText(code, r.full_name)
      if (seenTexts.has(text)) continue
      seenTexts.add(text)
      out.push({ text, info: INFO_CODES.has(code) })
    }
  return out
}

export const needsAttention = (m: Pick<AccessCheckMember, 'repos'>) => memberProblems(m).some((p) => !p.info)

export const UNIT_ORDER = ['code', 'issues', 'pulls', 'projects', 'actions'] as const

export function unitChips(units: Record<string, string | undefined> | null | undefined): { unit: string; level: string }[] {
  if (!units || Object.keys(units).length === 0) return []
  return UNIT_ORDER.map((unit) => ({ unit, level: units[unit] || 'none' }))
}

const hhmm = new Intl.DateTimeFormat('en-GB', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' })

export function accessSummary(check: AccessCheck, checkedAt: Date): string {
  const members = check.members ?? []
  const k = members.filter(needsAttention).length
  const head = k > 0 ? `${k} of ${members.length} members need attention` : 'Every member has the access their role needs'
  return `${head} · checked ${hhmm.format(checkedAt)}`
}

export const noUnits = (check: AccessCheck) =>
  (check.members ?? []).every((m) => (m.repos ?? []).every((r) => Object.keys(r.units ?? {}).length === 0))

export const ONE_LEVEL_NOTE = "Gitea reports one access level per repository, so code and issue access can't be told apart."
export const PERMISSION_UNAVAILABLE = "The dashboard's Gitea token can't read repository permissions."
