// Health words for clients and their services. Pure, so the monitoring screens can share them.
import type { AgentState, ClientServiceSummary, HealthState } from '@quillbank/contract'

export const WORST_FIRST: readonly HealthState[] = ['down', 'warning', 'pending', 'up', 'paused']

/** The first of down, warning, pending, up, paused among the states; null when none is given. */
export function worstState(states: readonly (HealthState | null | undefined)[]): HealthState | null {
  for (const s of WORST_FIRST) if (states.includes(s)) return s
  return null
}

/** "<n> service|services", "<n> repo|repos" and the like. */
export function countText(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`
}

export function monitorSummary(total: number, down: number): string {
  if (total <= 0) return 'No monitors'
  if (down > 0) return `${down} of ${total} down`
  return total === 1 ? '1 monitor' : `${total} monitors`
}

const AGENT_HEALTH: Record<string, HealthState> = { online: 'up', offline: 'down', pending: 'pending' }
const AGENT_TEXT: Record<string, string> = {
  online: 'Agent online',
  offline: 'Agent offline',
  pending: 'Agent waiting for first report',
}

export function agentHealth(state: AgentState | null | undefined): HealthState | null {
  return state ? (AGENT_HEALTH[state] ?? null) : null
}

/** The worst of the service's own state and its agent's; null when both are missing. */
export function serviceRollup(s: Pick<ClientServiceSummary, 'worst_state' | 'agent_state'>): HealthState | null {
  return worstState([s.worst_state, agentHealth(s.agent_state)])
}

export function serviceSummary(s: Pick<ClientServiceSummary, 'monitors_total' | 'monitors_down' | 'agent_state'>): string {
  const agent = s.agent_state ? (AGENT_TEXT[s.agent_state] ?? '') : ''
  if (!agent) return monitorSummary(s.monitors_total, s.monitors_down)
  if (s.monitors_total <= 0) return agent
  return `${monitorSummary(s.monitors_total, s.monitors_down)} · ${agent}`
}

/** Shown in the destructive colour: a monitor down or the agent offline. */
export function serviceAlarming(s: Pick<ClientServiceSummary, 'monitors_down' | 'agent_state'>): boolean {
  return s.monitors_down > 0 || s.agent_state === 'offline'
}

export const SERVICE_KIND_LABELS: Record<string, string> = {
  website: 'Website',
  server: 'Server',
  domain: 'Domain',
  api: 'API',
  other: 'Other',
}
