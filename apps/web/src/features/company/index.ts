// Company settings (name, branding, Gitea organisation) and the site administrator's instance settings.
export { default as CompanyGeneralView } from './components/CompanyGeneralView.vue'
export { default as InstanceView } from './components/InstanceView.vue'
export { companyKeys } from './queries'
