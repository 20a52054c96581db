// The API object: one namespace per area, one method per server call.
import { authApi } from './auth'
import { boardsApi } from './boards'
import { clientsApi } from './clients'
import { companiesApi } from './companies'
import { companySettingsApi } from './companySettings'
import { giteaApi } from './gitea'
import { incidentsApi } from './incidents'
import { instanceApi } from './instance'
import { invitesApi } from './invites'
import { issuesApi } from './issues'
import { viewsApi } from './issueList'
import { markdownApi } from './markdown'
import { notificationsApi } from './notifications'
import { projectsApi } from './projects'
import { pullsApi } from './pulls'
import { reposApi } from './repos'
import { sprintsApi } from './sprints'
import { usersApi } from './users'
import { workApi } from './work'

/** One namespace per area: `api.projects.list()`. */
export const api = {
  auth: authApi,
  users: usersApi,
  companies: companiesApi,
  instance: instanceApi,
  gitea: giteaApi,
  invites: invitesApi,
  projects: projectsApi,
  incidents: incidentsApi,
  notifications: notificationsApi,
  clients: clientsApi,
  work: workApi,
  companySettings: companySettingsApi,
  boards: boardsApi,
  sprints: sprintsApi,
  issues: issuesApi,
  markdown: markdownApi,
  views: viewsApi,
  repos: reposApi,
  pulls: pullsApi,
}

export type Api = typeof api

export function useApi(): Api {
  return api
}

export { clientBoardsBase, repoBoardsBase } from './boards'
export { $api, ApiError, errorMessage, isTransient, statusOf, type ApiRequestOptions } from './client'
