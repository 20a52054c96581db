// The runtime configuration of this build.
import { appVersion, releaseHistory, releaseNotes } from 'virtual:release-info'
import { isDesktop, serverOrigin } from './runtime'

export interface Release {
  version: string
  notes: string[]
}

export function apiBase(desktop: boolean, origin: string): string {
  return desktop ? origin.replace(/\/+$/, '') + '/api/v1' : '/api/v1'
}

export const runtimeConfig: {
  baseUrl: string
  appVersion: string
  releaseNotes: string[]
  releaseHistory: Release[]
} = {
  baseUrl: apiBase(isDesktop, serverOrigin),
  appVersion,
  releaseNotes,
  releaseHistory,
}
