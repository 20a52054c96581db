import {
  Activity,
  Building2,
  Briefcase,
  FolderKanban,
  House,
  Inbox,
  ListTodo,
  Server,
  Settings,
  Siren,
  Workflow,
} from '@lucide/vue'
import type { Component } from 'vue'

export const NAV_ICONS: Record<string, Component> = {
  home: House,
  status: Activity,
  clients: Building2,
  incidents: Siren,
  servers: Server,
  work: ListTodo,
  projects: FolderKanban,
  internal: Briefcase,
  pipeline: Workflow,
  inbox: Inbox,
  settings: Settings,
}
