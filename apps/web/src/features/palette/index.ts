// The command palette and the create menu behind "New".
export { default as CommandPalette } from './CommandPalette.vue'
export { default as CreateMenu } from './CreateMenu.vue'
export { CREATE_FORMS, createChoices, offeredChoices, type CreateChoice } from './createChoices'
export { openProjectNewIssue } from './useNewIssueLauncher'
