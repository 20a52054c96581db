/** The named initial states a server can start from (`--fixture`, `POST /__dev/reset`). */
export const FIXTURES = [
  'seed',
  'empty',
  'boards-scale',
  'clients-scale',
  'projects-scale',
  'issues-scale',
  'actions-scale',
] as const

export type FixtureName = (typeof FIXTURES)[number]
