import { Bell, BellRing, BookOpen, Building2, GitBranch, Info, Server, ShieldCheck, UserRound, Users, Wrench } from '@lucide/vue'
import type { Component } from 'vue'

/** The icon of each settings section, by its path. */
export const SETTINGS_ICONS: Record<string, Component> = {
  '/settings/profile': UserRound,
  '/settings/notifications': Bell,
  '/settings/gitea': GitBranch,
  '/settings/company': Building2,
  '/settings/team': Users,
  '/settings/roles': ShieldCheck,
  '/settings/alerts': BellRing,
  '/settings/maintenance': Wrench,
  '/settings/catalog': BookOpen,
  '/settings/instance': Server,
  '/settings/about': Info,
}
