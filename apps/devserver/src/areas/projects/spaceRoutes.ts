// The project space's own endpoints: bot settings, members and their scopes, the Gitea access check.
import type { Context } from 'hono'
import type { AccessCheck, ProjectSettings } from '@quillbank/contract'
import { canSeeClient, canSeeProject } from '../../core/access.ts'
import type { Api, Ctx, Env } from '../../core/context.ts'
import { requirePermission } from '../../core/session.ts'
import { HttpError, bad, body, bool, notFound, ok } from '../../lib/http.ts'
import { giteaNotConfigured } from '../gitea/state.ts'
import { avatarUrl } from '../users/state.ts'
import { DEFAULT_PROJECT_SETTINGS } from './demoGitea.ts'
import { accessCheck } from './giteaModel.ts'
import { checkedMembers, clientMembers, parseScope, projectMembers, scopeOf } from './members.ts'

export function registerSpace(api: Api, ctx: Ctx): void {
  const store = ctx.store
  const st = () => store.state
  const membersInput = () => ({ users: st().users, memberships: st().memberships, avatarUrl })

  const visibleProject = (c: Context<Env>) => {
    const a = requirePermission(c, 'projects.read')
    const p = st().projects.find((x) => x.id === c.req.param('id'))
    if (!p || !canSeeProject(store, a.access, p)) throw notFound('Project not found.')
    return { ...a, project: p }
  }
  const writable = (c: Context<Env>) => {
    const found = visibleProject(c)
    if (!found.access.permissions.has('projects.write'))
      throw new HttpError(403, 'permission_denied', 'You do not have permission to do this.')
    return found
  }

  /** The company's bot token is set. */
  const botOf = (companyId: string) => st().company_gitea[companyId]?.bot_token_set === true
  const settingsOf = (projectId: string, companyId: string): ProjectSettings => ({
    bot_available: botOf(companyId),
    ...DEFAULT_PROJECT_SETTINGS,
    ...st().project_settings[projectId],
  })

  api.get('/projects/:id/settings', (c) => {
    const { project } = writable(c)
    return ok(c, settingsOf(project.id, project.company_id))
  })

  api.put('/projects/:id/settings', async (c) => {
    const { project } = writable(c)
    if (!botOf(project.company_id)) throw new HttpError(409, 'bot_unavailable', 'Needs the bot token; ask an admin.')
    const b = await body(c)
    const current = settingsOf(project.id, project.company_id)
    const next = {
      auto_issue_on_ci_failed: bool(b, 'auto_issue_on_ci_failed') ?? current.auto_issue_on_ci_failed,
      comment_on_resolve: bool(b, 'comment_on_resolve') ?? current.comment_on_resolve,
    }
    st().project_settings[project.id] = next
    return ok(c, settingsOf(project.id, project.company_id))
  })

  api.get('/projects/:id/members', (c) => {
    const { project } = visibleProject(c)
    return ok(c, projectMembers(membersInput(), project.company_id, project.id))
  })

  api.get('/clients/:id/members', (c) => {
    const { access, company } = requirePermission(c, 'clients.read')
    const client = st().clients.find((x) => x.id === c.req.param('id'))
    if (!client || !canSeeClient(access, client)) throw notFound('Client not found.')
    return ok(c, clientMembers(membersInput(), company.id, client.id))
  })

  const memberOf = (c: Context<Env>) => {
    const a = requirePermission(c, 'users.manage')
    const m = st().memberships.find((x) => x.company_id === a.company.id && x.user_id === c.req.param('userId'))
    if (!m) throw notFound('Member not found.')
    return { ...a, member: m }
  }

  api.get('/users/:userId/scope', (c) => ok(c, scopeOf(memberOf(c).member)))

  api.put('/users/:userId/scope', async (c) => {
    const { member, company } = memberOf(c)
    const parsed = parseScope(await body(c), {
      clients: new Set(
        st()
          .clients.filter((x) => x.company_id === company.id)
          .map((x) => x.id),
      ),
      projects: new Set(
        st()
          .projects.filter((x) => x.company_id === company.id)
          .map((x) => x.id),
      ),
    })
    if (typeof parsed === 'string') throw bad(parsed)
    Object.assign(member, parsed)
    return ok(c, scopeOf(member))
  })

  api.get('/projects/:id/access-check', (c) => {
    const { project, access } = visibleProject(c)
    if (!access.permissions.has('users.manage'))
      throw new HttpError(403, 'permission_denied', 'You do not have permission to do this.')
    if (!st().settings.gitea_configured) throw giteaNotConfigured()
    const g = st().gitea_server
    if (!g.permissions_readable)
      throw new HttpError(502, 'gitea_permission_unavailable', "The dashboard's Gitea token can't read repository permissions.")
    const members = checkedMembers(projectMembers(membersInput(), project.company_id, project.id))
    const data: AccessCheck = {
      members: accessCheck(
        g,
        members,
        project.repos.map((r) => r.full_name),
      ),
    }
    return ok(c, data)
  })
}
