// Pull requests: the page of one pull request and its rules.
export { default as PullPage } from './components/PullPage.vue'
export { pullKeys } from './queries'
