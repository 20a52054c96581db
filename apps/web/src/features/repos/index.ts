// The repositories area's public face: a linked repository's sections, runs and their sheets.
export { default as RepoSection } from './components/RepoSection.vue'
export { default as RunSheet } from './components/RunSheet.vue'
export { default as DispatchSheet } from './components/DispatchSheet.vue'
export { repoKeys } from './queries'
