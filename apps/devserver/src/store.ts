import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs'
import { dirname } from 'node:path'
import type {
  ClientStatus,
  IncidentIssue,
  IncidentKind,
  Methodology,
  NotificationPrefs,
  NotificationSource,
  Permission,
  ProjectRole,
  PushScope,
  RunSummary,
} from '../../web/src/api/types/index.ts'

// The devserver's own records. API records are built from these by the routes.

export interface Blob {
  type: string
  /** Base64. */
  data: string
}

export interface UserRec {
  id: string
  username: string
  full_name: string
  email: string
  /** A new address waiting for its confirmation link. */
  pending_email: string | null
  password_hash: string
  created_at: string
  avatar: Blob | null
  avatar_version: number
  must_change_password: boolean
  /** When a temporary password stops working. */
  temp_password_expires_at: string | null
  gitea_login: string
  gitea_user_id: number | null
  is_site_admin: boolean
  disabled: boolean
}

export interface CompanyRec {
  id: string
  name: string
  created_at: string
  logo: Blob | null
  logo_updated_at: string | null
  cover_logo: Blob | null
  cover_logo_updated_at: string | null
  accent_color: string
}

export interface RoleRec {
  id: string
  company_id: string
  name: string
  color: string
  permissions: Permission[]
  gitea_team_id: number | null
  position: number
  is_system: boolean
}

export interface MembershipRec {
  company_id: string
  user_id: string
  role_ids: string[]
  client_ids: string[]
  project_ids: string[]
  project_roles: Record<string, ProjectRole>
  joined_at: string
}

export interface ClientRec {
  id: string
  company_id: string
  name: string
  legal_name: string
  tax_id: string
  email: string
  phone: string
  notes: string
  status: ClientStatus
  account_owner_id: string | null
  owner_only: boolean
  is_internal: boolean
}

export interface RepoRec {
  id: string
  full_name: string
  default_branch: string
  html_url: string
  latest_run?: RunSummary
}

export interface ProjectRec {
  id: string
  company_id: string
  client_id: string
  name: string
  notes: string
  owner_only: boolean
  methodology: Methodology
  repos: RepoRec[]
  default_board?: { project_repo_id: string; board_id: string }
  created_at: string
}

export interface IncidentRec {
  id: string
  company_id: string
  client_id: string
  kind: IncidentKind
  cause: string
  started_at: string
  resolved_at: string | null
  acknowledged_at: string | null
  acknowledged_by_id: string | null
  in_maintenance: boolean
  service: { id: string; name: string } | null
  monitor: { id: string; name: string } | null
  agent: { hostname: string } | null
  project_id: string | null
  issues: IncidentIssue[]
}

export interface NotificationRec {
  id: string
  user_id: string
  /** Null for notifications that belong to no company (mentions, reminders). */
  company_id: string | null
  client_id: string | null
  project_id: string | null
  kind: string
  source: NotificationSource
  title: string
  body?: string
  link?: string
  created_at: string
  read_at: string | null
}

export interface InviteRec {
  id: string
  token_hash: string
  company_id: string
  email: string
  full_name: string
  username: string
  role_ids: string[]
  client_ids: string[]
  project_ids: string[]
  gitea_login: string
  created_by_id: string | null
  created_at: string
  expires_at: string
  accepted_at: string | null
  revoked_at: string | null
}

export interface ResetRec {
  id: string
  token_hash: string
  user_id: string
  created_at: string
  expires_at: string
  used_at: string | null
}

export interface VerificationRec {
  id: number
  code_hash: string
  user_id: string
  email: string
  expires_at: string
  used_at: string | null
}

export interface RefreshRec {
  id: string
  hash: string
  user_id: string
  created_at: string
  expires_at: string
  revoked_at: string | null
}

export interface AccessRec {
  hash: string
  user_id: string
  refresh_id: string
  expires_at: string
}

export interface GiteaRec {
  connected: boolean
  login: string
  expires_at: string | null
  reconnect_required: boolean
}

export interface PushDeviceRec {
  id: string
  user_id: string
  endpoint: string
  p256dh: string
  auth: string
  user_agent: string
  created_at: string
  last_success_at: string | null
}

export interface State {
  version: 1
  settings: {
    allow_org_creation: boolean
    gitea_configured: boolean
    push_enabled: boolean
  }
  users: UserRec[]
  companies: CompanyRec[]
  roles: RoleRec[]
  memberships: MembershipRec[]
  clients: ClientRec[]
  projects: ProjectRec[]
  favorites: { user_id: string; project_id: string }[]
  incidents: IncidentRec[]
  notifications: NotificationRec[]
  notification_prefs: Record<string, NotificationPrefs>
  /** Keyed by `<user id>:<company id>`. */
  push_prefs: Record<string, PushScope>
  push_devices: PushDeviceRec[]
  invites: InviteRec[]
  resets: ResetRec[]
  verifications: VerificationRec[]
  refresh_tokens: RefreshRec[]
  access_tokens: AccessRec[]
  gitea: Record<string, GiteaRec>
}

/** The whole state in memory; with a data file it is written after every change and read at start. */
export class Store {
  state: State

  constructor(
    initial: State,
    private readonly file: string | null,
  ) {
    this.state = initial
  }

  static open(file: string | null, seed: () => State): Store {
    if (file && existsSync(file)) {
      const loaded = JSON.parse(readFileSync(file, 'utf8')) as State
      if (loaded.version !== 1) throw new Error(`${file}: unknown store version ${String(loaded.version)}`)
      return new Store(loaded, file)
    }
    const s = new Store(seed(), file)
    s.save()
    return s
  }

  replace(next: State): void {
    this.state = next
    this.save()
  }

  save(): void {
    if (!this.file) return
    mkdirSync(dirname(this.file), { recursive: true })
    const tmp = `${this.file}.tmp-${process.pid}`
    writeFileSync(tmp, JSON.stringify(this.state), { mode: 0o600 })
    renameSync(tmp, this.file)
  }

  user(id: string): UserRec | undefined {
    return this.state.users.find((u) => u.id === id)
  }

  userByLogin(login: string): UserRec | undefined {
    const l = login.trim().toLowerCase()
    return this.state.users.find((u) => u.username.toLowerCase() === l || u.email.toLowerCase() === l)
  }

  company(id: string): CompanyRec | undefined {
    return this.state.companies.find((c) => c.id === id)
  }

  membership(userId: string, companyId: string): MembershipRec | undefined {
    return this.state.memberships.find((m) => m.user_id === userId && m.company_id === companyId)
  }

  membershipsOf(userId: string): MembershipRec[] {
    return this.state.memberships.filter((m) => m.user_id === userId)
  }

  rolesOf(m: MembershipRec): RoleRec[] {
    return this.state.roles.filter((r) => r.company_id === m.company_id && m.role_ids.includes(r.id)).sort((a, b) => a.position - b.position)
  }
}
