import { defineArea } from '../../core/area.ts'
import { seed } from './seed.ts'
import { emptyBoards } from './state.ts'
import { routes } from './wiring.ts'

export const boards = defineArea({ name: 'boards', state: emptyBoards, seed, routes })
