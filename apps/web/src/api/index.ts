// The API object: one method per server call, joined from one file per area.
import { authApi } from './auth'
import { companiesApi } from './companies'
import { giteaApi } from './gitea'
import { instanceApi } from './instance'
import { usersApi } from './users'

const api = {
  ...authApi,
  ...usersApi,
  ...companiesApi,
  ...instanceApi,
  ...giteaApi,
}

export type Api = typeof api

export function useApi(): Api {
  return api
}

export { $api, ApiError, errorMessage, isTransient, statusOf, type ApiRequestOptions } from './client'
