// The demo's sign-ins and link tokens, as the devserver seeds them.
import { DEFAULT_DEMO_PASSWORD, DEMO_COMPANY, DEMO_TOKENS, DEMO_USERS, SECOND_COMPANY } from '@quillbank/devserver/demo'

export { DEMO_COMPANY, DEMO_TOKENS, DEMO_USERS, SECOND_COMPANY }

/** Password of every demo account; the kit starts the devserver with it. */
export const DEMO_PASSWORD = DEFAULT_DEMO_PASSWORD

export interface SignIn {
  username: string
  password: string
}

/** A demo account by username, with the demo password. */
export const demoUser = (username: string): SignIn => ({ username, password: DEMO_PASSWORD })

/** The seeded sign-ins by role. */
export const users = {
  owner: demoUser('olivia'),
  pm: demoUser('paula'),
  developer: demoUser('dmitri'),
  developer2: demoUser('priya'),
  qa: demoUser('quinn'),
  readOnly: demoUser('rory'),
  siteAdmin: demoUser('admin'),
  /** May add and edit clients, nothing else. */
  accounts: demoUser('sofia'),
  /** Must change a temporary password. */
  tempPassword: demoUser('tara'),
  /** Temporary password already expired. */
  expiredTempPassword: demoUser('elliot'),
} as const
