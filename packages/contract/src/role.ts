// Permission strings a role can carry; the server computes each user's set.

export type Permission =
  | 'projects.read'
  | 'projects.write'
  | 'projects.issues'
  | 'projects.ci'
  | 'clients.read'
  | 'clients.write'
  | 'clients.owner_only'
  | 'proposals.read'
  | 'proposals.write'
  | 'users.manage'
  | 'roles.manage'
  | 'incidents.read'
  | 'incidents.ack'
  | 'monitors.read'
  | 'monitors.write'
  | 'alerts.manage'
  | 'maintenance.manage'
  | 'servers.read'
  | 'servers.manage'
  | 'scope.all'

/** A role as listed on a user or member: enough to draw a badge. */
export interface RoleRef {
  id: string
  name: string
  /** "#" and six hexadecimal digits. */
  color: string
}

/** Element of `GET /roles`. */
export interface Role extends RoleRef {
  permissions: Permission[]
  gitea_team_id: number | null
  /** Smaller ranks higher. */
  position: number
  /** The built-in Owner role. */
  is_system: boolean
  member_count: number
}

/** Element of `GET /permissions`. */
export interface PermissionInfo {
  key: Permission
  label: string
  group: string
}
