// The personal Gitea connection: its page, the sign-in's return, and the calls behind them.
export { default as GiteaConnectionView } from './components/GiteaConnectionView.vue'
export { default as GiteaCallbackView } from './components/GiteaCallbackView.vue'
export { DESKTOP_STATE_PREFIX, isDesktopState } from './callback'
