// The demo's issues in detail: bodies, comments, history, blockers across repositories, branches and pull requests.
import type { CiState, RepoLabel } from '@quillbank/contract'
import type { Demo } from '../../demo.ts'
import { seed as seedProjects } from '../projects/seed.ts'
import { seed as seedUsers } from '../users/seed.ts'
import { seed as seedBoards } from '../boards/seed.ts'
import { workData, type SeedIssue } from '../work/seed.ts'
import { TYPE_LABEL_COLOURS, type IssueRec, type IssuesData, type IssuesState, type RepoIssuesRec } from './state.ts'

const HOUR = 3_600_000

export interface SeedRepo {
  id: string
  project_id: string
  full_name: string
  html_url: string
  default_branch: string
}

/** A demo issue as the work area lists it, by repository name; plain label names only. */
export type SeedIssueInput = Omit<SeedIssue, 'project' | 'repo' | 'labels'> & { repo: string; labels?: string[] }

export interface SeedPullInput {
  repo: string
  number: number
  title: string
  author: string
  state: 'open' | 'merged' | 'closed'
  ci: CiState
}

const PLAIN_LABELS: [string, string][] = [
  ['frontend', '1d76db'],
  ['backend', '5319e7'],
  ['design', 'f9d0c4'],
  ['needs-info', 'd4c5f9'],
  ['good first issue', '7057ff'],
]

const BODIES: Record<string, string> = {
  'acme/storefront#218': `Gift cards with a **zero balance** make checkout fail with a 500.

### Steps
1. Add any product to the basket
2. Apply gift card \`GC-0000-0000\`
3. Press *Pay now*

### Expected
The card is refused with a clear message.

- [x] Reproduced on staging
- [ ] Reproduced on production

| Browser | Result |
| --- | --- |
| Firefox | 500 |
| Safari | 500 |

> Reported by the client on Monday.`,
  'acme/storefront#224': 'Klarna should appear next to the card options on the payment step.\n\nSee the [Klarna docs](https://docs.klarna.com/) for the widget.',
  'acme/storefront-api#88': 'The stock endpoint is hammered by a partner; limit it to **60 requests a minute** per key.',
  'acme/mobile-app#39': 'On Android 14 the app crashes when the user denies camera access.\n\n```kotlin\nval granted = checkSelfPermission(CAMERA) == PERMISSION_GRANTED\n```',
}

const COMMENTS: Record<string, [string, string, number][]> = {
  'acme/storefront#218': [
    ['olivia', 'I can reproduce this with the staging card. Looks like the balance check divides by the balance.', 30],
    ['dmitri', 'Fix is in #226, waiting for CI.', 5],
  ],
  'acme/storefront#224': [['tara', 'Design for the payment step is in the shared folder.', 40]],
  'acme/mobile-app#39': [['quinn', 'Happens on iOS too when access was denied once before.', 3]],
}

/** [blocked issue, blocker] as `repo#number`. */
const BLOCKERS: [string, string][] = [
  ['acme/storefront#224', 'acme/storefront-api#93'],
  ['acme/storefront#218', 'acme/storefront#227'],
  ['acme/mobile-app#41', 'acme/storefront-api#88'],
]

const BRANCHES: Record<string, string[]> = {
  'acme/storefront#218': ['fix/218-checkout-fails-for-gift-cards-with-a-zero'],
  'acme/storefront#224': ['feat/224-add-klarna-to-the-payment-options'],
}

/** Which pull requests work on which issue. */
const PULL_LINKS: Record<string, number[]> = {
  'acme/storefront#218': [226],
  'acme/storefront#224': [233],
  'acme/storefront#227': [231],
  'acme/storefront-api#88': [94],
  'greenleaf/patient-portal#52': [54],
  'greenleaf/patient-portal#55': [58],
}

export function seedIssuesData(
  repos: readonly SeedRepo[],
  issues: readonly SeedIssueInput[],
  pulls: readonly SeedPullInput[],
  people: readonly { login: string; gitea_id: number | null; avatar_url: string }[],
  now: number,
): IssuesData {
  let labelId = 1
  let commentId = 1
  const iso = (ago: number) => new Date(now - ago).toISOString()
  const idOf = (login: string) => people.find((p) => p.login === login)?.gitea_id ?? 0
  const state: IssuesData = { repos: [], attachments: [], next_comment_id: 1, next_label_id: 1 }
  for (const r of repos) {
    // One repository is left without the type and priority labels, as a fresh Gitea repository is.
    const bare = r.full_name === 'brightforge/ops'
    const labels: RepoLabel[] = [
      ...(bare ? [] : Object.entries(TYPE_LABEL_COLOURS)),
      ...PLAIN_LABELS,
    ].map(([name, color]) => ({ id: labelId++, name, color }))
    const own = issues.filter((i) => i.repo === r.full_name)
    state.repos.push({
      ...r,
      labels,
      assignees: people.filter((p) => p.login).map((p) => ({ login: p.login, avatar_url: p.avatar_url })),
      branches: [r.default_branch, 'develop', ...own.flatMap((i) => BRANCHES[`${r.full_name}#${i.number}`] ?? [])],
      issues: [],
      next_number: Math.max(0, ...own.map((i) => i.number), ...pulls.filter((p) => p.repo === r.full_name).map((p) => p.number)) + 1,
    })
  }
  for (const i of issues) {
    const repo = state.repos.find((r) => r.full_name === i.repo)
    if (!repo) continue
    const key = `${i.repo}#${i.number}`
    const author = i.assignees[0] ?? 'olivia'
    const labels: string[] = []
    if (i.type && repo.labels.some((l) => l.name === `type/${i.type}`)) labels.push(`type/${i.type}`)
    if (i.priority && repo.labels.some((l) => l.name === `priority/${i.priority}`)) labels.push(`priority/${i.priority}`)
    if (i.labels) labels.push(...i.labels)
    else {
      if (i.number % 3 === 0) labels.push('frontend')
      if (i.number % 4 === 0) labels.push('backend')
    }
    const rec: IssueRec = {
      number: i.number,
      title: i.title,
      body: BODIES[key] ?? '',
      state: i.state,
      type: i.type,
      priority: i.priority,
      story_points: [1, 2, 3, 5, 8][i.number % 5],
      due_date: i.due_date,
      labels,
      assignees: [...i.assignees],
      author: { id: idOf(author), login: author },
      created_at: i.created_at,
      updated_at: i.updated_at,
      comments: (COMMENTS[key] ?? []).map(([login, body, hoursAgo]) => ({
        id: commentId++,
        body,
        author: { id: idOf(login), login },
        created_at: iso(hoursAgo * HOUR),
        updated_at: iso(hoursAgo * HOUR),
      })),
      timeline: [
        { type: 'label_added', actor: author, detail: labels[0] ?? 'frontend', at: i.created_at },
        ...i.assignees.map((a) => ({ type: 'assigned', actor: author, detail: a, at: i.created_at })),
        ...(i.state === 'closed' ? [{ type: 'closed', actor: author, detail: '', at: i.updated_at }] : []),
      ],
      blocked_by: BLOCKERS.filter(([blocked]) => blocked === key).map(([, by]) => {
        const [full, n] = by.split('#')
        return { repo_full_name: full, number: Number(n) }
      }),
      branches: BRANCHES[key] ?? [],
      pulls: (PULL_LINKS[key] ?? []).flatMap((n) => {
        const p = pulls.find((x) => x.repo === i.repo && x.number === n)
        return p ? [{ number: p.number, title: p.title, state: p.state, draft: false, review: p.state === 'open' ? ('pending' as const) : ('approved' as const), ci: p.ci }] : []
      }),
      commits: BRANCHES[key]
        ? [{ sha: (i.number * 2654435761).toString(16).padStart(8, '0').repeat(5).slice(0, 40), message: `Start on #${i.number}\n\nFirst pass.`, author, date: iso(2 * HOUR) }]
        : [],
      sprint: null,
      incidents: [],
    }
    repo.issues.push(rec)
  }
  state.next_comment_id = commentId
  state.next_label_id = labelId
  return state
}

export type { RepoIssuesRec }

/** The demo's issues, built from the same repositories and issue list as the rest of the demo. */
export function seed(demo: Demo): Partial<IssuesState> {
  const projects = seedProjects(demo).projects ?? []
  const users = seedUsers(demo).users ?? []
  const boardLabels = seedBoards().board_labels ?? {}
  const derived = workData({ projects, companies: [], users: [], board_issue_states: {}, board_labels: boardLabels } as unknown as Parameters<typeof workData>[0], demo.now)
  const repos = projects.flatMap((p) => p.repos.map((r) => ({ id: r.id, project_id: p.id, full_name: r.full_name, html_url: r.html_url, default_branch: r.default_branch })))
  const people = users.filter((u) => u.gitea_login).map((u) => ({ login: u.gitea_login, gitea_id: u.gitea_user_id, avatar_url: '' }))
  const issues = seedIssuesData(
    repos.filter((r, i) => repos.findIndex((x) => x.id === r.id) === i),
    derived.issues.map((i) => ({ repo: i.repo.full_name, number: i.number, title: i.title, type: i.type, priority: i.priority, due_date: i.due_date, assignees: i.assignees, state: i.state, created_at: i.created_at, updated_at: i.updated_at, ci: i.ci, labels: i.labels.map((l) => l.name) })),
    derived.pulls.map((p) => ({ repo: p.repo.full_name, number: p.number, title: p.title, author: p.author, state: p.state, ci: p.ci })),
    people,
    demo.now,
  )
  // The repositories' labels are the boards area's; an issue keeps only the labels its repository has.
  for (const repo of issues.repos) {
    repo.labels = boardLabels[repo.id] ?? repo.labels
    for (const i of repo.issues) i.labels = i.labels.filter((n) => repo.labels.some((l) => l.name === n))
  }
  return { issues }
}
