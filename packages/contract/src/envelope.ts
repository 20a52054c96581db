import type { CompanySettingsErrorCode } from './company-settings'

// The server's reply shapes: every success carries its payload in `data`,
// every failure (status >= 400) carries `error` (human text) and `code`.

export interface Envelope<T> {
  data: T
  /** Optional human note, for example after a change of e-mail address. */
  message?: string
}

/** Paged lists answer `items` and `total` inside `data`; queries take `page` and `per_page`. */
export interface Paged<T> {
  items: T[]
  total: number
}

export interface PageQuery {
  page?: number
  per_page?: number
}

/** Machine codes the client acts on or shows a special text for. Others may arrive. */
export type KnownErrorCode =
  | 'bad_request'
  | 'validation_failed'
  | 'unauthorized'
  | 'invalid_credentials'
  | 'token_expired'
  | 'token_invalid'
  | 'refresh_token_invalid'
  | 'forbidden'
  | 'permission_denied'
  | 'not_a_member'
  | 'password_change_required'
  | 'temp_password_expired'
  | 'not_found'
  | 'gone'
  | 'conflict'
  | 'username_taken'
  | 'email_taken'
  | 'too_many_attempts'
  | 'too_many_repos'
  | 'setup_token_invalid'
  | 'setup_done'
  | 'wrong_password'
  | 'file_too_large'
  | 'unsupported_file_type'
  | 'gitea_not_configured'
  | 'gitea_forbidden'
  | 'gitea_reauth_required'
  | 'gitea_oauth_not_configured'
  | 'gitea_not_connected'
  | 'gitea_conflict'
  | 'column_not_allowed'
  | 'qx_labels_missing'
  | 'qa_column_only'
  | 'sprint_active'
  | 'sprint_closed'
  | 'sprint_not_planned'
  | 'sprint_not_active'
  | 'move_not_allowed'
  | 'not_issue_author'
  | 'branch_exists'
  | 'gitea_rejected'
  | 'internal_error'
  | 'unavailable'
  | CompanySettingsErrorCode

export interface ApiErrorBody {
  error: string
  message?: string
  code: KnownErrorCode | (string & {})
}
