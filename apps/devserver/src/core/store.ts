import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs'
import { dirname } from 'node:path'
import type { State } from '../areas/index.ts'
import type { CompanyRec, MembershipRec, RoleRec } from '../areas/companies/state.ts'
import type { UserRec } from '../areas/users/state.ts'

/** The whole state in memory; with a data file it is written after every change and read at start. */
export class Store {
  state: State

  constructor(
    initial: State,
    private readonly file: string | null,
  ) {
    this.state = initial
  }

  /** `complete` fills in the slices of areas newer than the file. */
  static open(file: string | null, seed: () => State, complete: (loaded: State) => State = (s) => s): Store {
    if (file && existsSync(file)) {
      const loaded = JSON.parse(readFileSync(file, 'utf8')) as State
      if (loaded.version !== 1) throw new Error(`${file}: unknown store version ${String(loaded.version)}`)
      return new Store(complete(loaded), file)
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

  // Who is who, which every area needs.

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
    return this.state.roles
      .filter((r) => r.company_id === m.company_id && m.role_ids.includes(r.id))
      .sort((a, b) => a.position - b.position)
  }
}
