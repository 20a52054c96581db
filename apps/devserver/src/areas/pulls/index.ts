import { defineArea } from '../../core/area.ts'
import { routes } from './routes.ts'
import { seed } from './seed.ts'
import { pullsState } from './state.ts'

// The fake Gitea's pull requests: diffs from real file texts, commits, reviews, checks and merging.
export const pulls = defineArea({ name: 'pulls', state: pullsState, seed, routes })
