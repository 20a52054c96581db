// Board cards open in the app's issue sheet, and a board files new issues through the new-issue sheet; the
// board's sprint filter reads the active sprint from the sprint options. Boards show only inside the app frame,
// whose layout hosts those sheets and imports this, so the sign-in pages never load the three areas.
import { setBoardIssueHooks } from '@/features/boards'
import { issueBoardHooks } from '@/features/issues'
import { sprintBoardHooks } from '@/features/sprints'

setBoardIssueHooks(issueBoardHooks)
setBoardIssueHooks(sprintBoardHooks)
