// The desktop end-to-end suite still imports this path; it goes once that suite imports the feature's file.
export * from '../../features/settings/version.ts'
