import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs'
import { dirname } from 'node:path'
import type {
  ClientRow,
  Company,
  GiteaConnection,
  Incident,
  Notification,
  NotificationPrefs,
  Project,
  ProjectRepo,
  ProjectRole,
  PushDevice,
  PushScope,
  Role,
  User,
} from '@quillbank/contract'

// The devserver's own records. API records are built from these by the routes; the fields they share
// with an API record take its type from the web client's.

export interface Blob {
  type: string
  /** Base64. */
  data: string
}

export interface UserRec
  extends Pick<User, 'id' | 'username' | 'full_name' | 'email' | 'created_at' | 'must_change_password' | 'gitea_login' | 'gitea_user_id' | 'is_site_admin'> {
  /** A new address waiting for its confirmation link. */
  pending_email: string | null
  password_hash: string
  avatar: Blob | null
  avatar_version: number
  /** When a temporary password stops working. */
  temp_password_expires_at: string | null
  disabled: boolean
}

export interface CompanyRec extends Pick<Company, 'id' | 'name' | 'logo_updated_at'> {
  created_at: string
  logo: Blob | null
  cover_logo: Blob | null
  cover_logo_updated_at: string | null
  accent_color: string
}

export interface RoleRec extends Omit<Role, 'member_count'> {
  company_id: string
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

export interface ClientRec
  extends Pick<ClientRow, 'id' | 'name' | 'legal_name' | 'tax_id' | 'email' | 'phone' | 'notes' | 'status' | 'owner_only' | 'is_internal'> {
  company_id: string
  account_owner_id: string | null
}

export type RepoRec = ProjectRepo

export interface ProjectRec extends Pick<Project, 'id' | 'client_id' | 'name' | 'notes' | 'owner_only' | 'methodology' | 'repos' | 'default_board'> {
  company_id: string
  created_at: string
}

export interface IncidentRec
  extends Pick<Incident, 'id' | 'kind' | 'cause' | 'started_at' | 'resolved_at' | 'acknowledged_at' | 'in_maintenance' | 'service' | 'monitor' | 'agent' | 'issues'> {
  company_id: string
  client_id: string
  acknowledged_by_id: string | null
  project_id: string | null
}

export interface NotificationRec extends Notification {
  user_id: string
  /** Null for notifications that belong to no company (mentions, reminders). */
  company_id: string | null
  client_id: string | null
  project_id: string | null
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

export type GiteaRec = GiteaConnection

export interface PushDeviceRec extends PushDevice {
  user_id: string
  endpoint: string
  p256dh: string
  auth: string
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
