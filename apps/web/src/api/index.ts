// The API object: one method per server call, joined from one file per area.
import { authApi } from './auth'
import { clientsApi } from './clients'
import { companiesApi } from './companies'
import { giteaApi } from './gitea'
import { incidentsApi } from './incidents'
import { instanceApi } from './instance'
import { invitesApi } from './invites'
import { notificationsApi } from './notifications'
import { projectsApi } from './projects'
import { usersApi } from './users'
import { workApi } from './work'

const api = {
  ...authApi,
  ...usersApi,
  ...companiesApi,
  ...instanceApi,
  ...giteaApi,
  ...invitesApi,
  ...projectsApi,
  ...incidentsApi,
  ...notificationsApi,
  ...clientsApi,
  ...workApi,
}

export type Api = typeof api

export function useApi(): Api {
  return api
}

export { $api, ApiError, errorMessage, isTransient, statusOf, type ApiRequestOptions } from './client'
