// The command palette and the create menu behind "New".
export { default as CommandPalette } from './CommandPalette.vue'
export { default as CreateMenu } from './CreateMenu.vue'
export { createChoices, type CreateChoice } from './createChoices'
