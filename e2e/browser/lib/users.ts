import { DEFAULT_DEMO_PASSWORD, DEMO_COMPANY, DEMO_TOKENS, DEMO_USERS, SECOND_COMPANY } from '../../../apps/devserver/src/seed.ts'

export { DEMO_COMPANY, DEMO_TOKENS, DEMO_USERS, SECOND_COMPANY }

/** Password of every demo account (the devserver's default). */
export const DEMO_PASSWORD = DEFAULT_DEMO_PASSWORD

export interface SignIn {
  username: string
  password: string
}

const demo = (username: string): SignIn => ({ username, password: DEMO_PASSWORD })

/** The seeded sign-ins by role. */
export const users = {
  owner: demo('olivia'),
  pm: demo('paula'),
  developer: demo('dmitri'),
  developer2: demo('priya'),
  qa: demo('quinn'),
  readOnly: demo('rory'),
  siteAdmin: demo('admin'),
  /** Must change a temporary password. */
  tempPassword: demo('tara'),
  /** Temporary password already expired. */
  expiredTempPassword: demo('elliot'),
} as const
