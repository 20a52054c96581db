/// <reference types="vite/client" />

declare const __DEFAULT_SERVER_ORIGIN__: string

declare module 'virtual:release-info' {
  export const appVersion: string
  export const releaseNotes: string[]
  export const releaseHistory: { version: string; notes: string[] }[]
}
