// The type and priority labels every repository should have in Gitea: the fields "type" and "priority" of an
// issue are these labels. Shared by the server and the client, so both name and colour them alike.

export interface LabelDef {
  name: string
  /** Hex without "#". */
  color: string
}

export const QX_LABELS: readonly LabelDef[] = [
  { name: 'type/bug', color: 'ef4444' },
  { name: 'type/feature', color: '3b82f6' },
  { name: 'type/task', color: '6b7280' },
  { name: 'type/chore', color: '8b5cf6' },
  { name: 'priority/low', color: '9ca3af' },
  { name: 'priority/medium', color: 'f59e0b' },
  { name: 'priority/high', color: 'f97316' },
  { name: 'priority/urgent', color: 'dc2626' },
]

export const isTypeLabel = (name: string): boolean => name.startsWith('type/')
export const isPriorityLabel = (name: string): boolean => name.startsWith('priority/')
/** A type or priority label. */
export const isQxLabel = (name: string): boolean => isTypeLabel(name) || isPriorityLabel(name)

/** The scheme's labels a repository lacks, in the scheme's order. */
export function missingQxLabels(labels: readonly { name: string }[]): { name: string }[] {
  const have = new Set(labels.map((l) => l.name))
  return QX_LABELS.filter((l) => !have.has(l.name)).map((l) => ({ name: l.name }))
}
