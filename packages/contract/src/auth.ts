/** Body of `POST /auth/login`. */
export interface LoginBody {
  username: string
  password: string
}

/** Reply `data` of `POST /auth/login`. */
export interface LoginResult {
  access_token: string
  refresh_token: string
  token_type: 'Bearer'
  /** Seconds until the access token expires. */
  expires_in: number
  must_change_password: boolean
}

/** Body of `POST /auth/refresh` (also accepted by `POST /auth/logout`). */
export interface RefreshBody {
  refresh_token: string
}

/** Reply `data` of `POST /auth/refresh`. The refresh token itself is not replaced. */
export interface RefreshResult {
  access_token: string
  token_type: 'Bearer'
  expires_in: number
}

/** Reply of `GET /auth/verify?id=&code=`: top level, no `data` envelope. */
export interface VerifyEmailReply {
  success: boolean
  message: string
}

/** Body of `POST /password-reset/lookup`. */
export interface ResetLookupBody {
  token: string
}

/** Reply `data` of `POST /password-reset/lookup`. */
export interface ResetLookup {
  email: string
  username: string
  expires_at: string
}

/** Body of `POST /password-reset`. */
export interface CompleteResetBody {
  token: string
  password: string
}
