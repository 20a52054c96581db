// The demo's issues in detail: bodies, comments, history, blockers across repositories, branches and pull requests.
import type { CiState, IssuePriority, IssueState, IssueType, RepoLabel } from '@quillbank/contract'
import type { Demo } from '../../demo.ts'
import { seed as seedProjects } from '../projects/seed.ts'
import { seed as seedUsers } from '../users/seed.ts'
import { labelsOf } from '../projects/giteaModel.ts'
import { dayOf, workData } from '../work/seed.ts'
import { seedSprintOf } from '../sprints/seed.ts'
import { TYPE_LABEL_COLOURS, type IssueRec, type IssuesData, type IssuesState, type RepoIssuesRec } from './state.ts'

const HOUR = 3_600_000
const DAY = 24 * HOUR

/** [repo, number, title, type, priority, due in days (null: none), assignee logins, open, updated hours ago, ci] */
type IssueSpec = [
  string,
  number,
  string,
  IssueType | null,
  IssuePriority | null,
  number | null,
  string[],
  boolean,
  number,
  CiState?,
]

const ISSUES: IssueSpec[] = [
  [
    'acme/storefront',
    218,
    'Checkout fails for gift cards with a zero balance',
    'bug',
    'urgent',
    -2,
    ['olivia', 'dmitri'],
    true,
    3,
    'success',
  ],
  ['acme/storefront', 205, 'Update the returns policy page', 'task', 'low', 3, ['olivia'], true, 30],
  ['acme/storefront', 210, 'Search results ignore the size filter', 'bug', 'medium', -9, ['dmitri'], false, 50],
  ['acme/storefront', 224, 'Add Klarna to the payment options', 'feature', 'high', 6, ['dmitri'], true, 20, 'failure'],
  ['acme/storefront', 227, 'Product images load slowly on mobile', 'bug', 'high', 0, ['dmitri', 'olivia'], true, 5, 'pending'],
  ['acme/storefront', 229, 'Share a wishlist by link', 'feature', 'medium', 12, ['tara'], true, 70],
  ['acme/storefront', 230, 'Move CI to Node 20', 'chore', 'low', null, ['dmitri'], true, 96],
  ['acme/storefront-api', 88, 'Rate-limit the stock endpoint', 'task', 'high', -5, ['dmitri'], true, 8, 'success'],
  ['acme/storefront-api', 91, 'Return 404 for archived products', 'bug', 'medium', 7, ['olivia'], true, 26],
  ['acme/storefront-api', 93, 'Retry order webhooks with back-off', 'feature', 'medium', 8, ['dmitri'], true, 40],
  ['acme/mobile-app', 41, 'Push notification opt-in screen', 'feature', 'high', 2, ['quinn', 'dmitri'], true, 12],
  ['acme/mobile-app', 39, 'App crashes when camera access is denied', 'bug', 'urgent', -1, ['dmitri'], true, 2],
  ['acme/mobile-app', 35, 'Ask for a store review after the third order', 'task', 'low', null, [], false, 200],
  ['greenleaf/patient-portal', 57, 'Dark mode contrast on the booking form', 'bug', 'medium', 4, ['priya'], true, 9],
  [
    'greenleaf/patient-portal',
    55,
    'Health check page for the portal API',
    'task',
    'high',
    -3,
    ['priya', 'olivia'],
    true,
    28,
    'pending',
  ],
  ['greenleaf/patient-portal', 60, 'Export appointment history as PDF', 'feature', 'medium', null, ['priya'], true, 60],
  ['greenleaf/patient-portal', 52, 'Date picker loses focus on Safari', 'bug', 'high', -4, ['priya'], false, 30],
  ['nordic/tracking', 14, 'Live map of shipments in transit', 'feature', 'high', 5, ['olivia'], true, 48],
  ['brightforge/website', 87, 'New case study: Greenleaf Clinics', 'task', 'medium', -6, ['paula'], false, 80],
  ['brightforge/website', 95, 'Review the cookie banner copy', 'chore', 'low', 1, ['paula', 'olivia'], true, 6, 'success'],
  ['brightforge/website', 97, 'New team page photos', 'task', 'low', 20, ['paula'], true, 120],
  ['brightforge/design-system', 12, 'Button focus ring fails contrast', 'bug', 'high', -8, ['priya'], true, 150],
  ['brightforge/design-system', 15, 'Document the spacing tokens', 'chore', 'low', 9, ['olivia'], true, 36, 'none'],
  ['brightforge/ops', 7, 'Rotate the backup bucket keys', 'chore', 'urgent', 1, ['olivia'], true, 4],
]

export interface SeedRepo {
  id: string
  project_id: string
  full_name: string
  html_url: string
  default_branch: string
}

/** A demo issue by repository name; plain label names only. */
export interface SeedIssueInput {
  repo: string
  number: number
  title: string
  type: IssueType | null
  priority: IssuePriority | null
  due_date: string | null
  assignees: string[]
  state: IssueState
  created_at: string
  updated_at: string
  ci: CiState
  labels?: string[]
}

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
  'acme/storefront#224':
    'Klarna should appear next to the card options on the payment step.\n\nSee the [Klarna docs](https://docs.klarna.com/) for the widget.',
  'acme/storefront-api#88': 'The stock endpoint is hammered by a partner; limit it to **60 requests a minute** per key.',
  'acme/mobile-app#39':
    'On Android 14 the app crashes when the user denies camera access.\n\n```kotlin\nval granted = checkSelfPermission(CAMERA) == PERMISSION_GRANTED\n```',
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
export const PULL_LINKS: Record<string, number[]> = {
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
    const labels: RepoLabel[] = [...(bare ? [] : Object.entries(TYPE_LABEL_COLOURS)), ...PLAIN_LABELS].map(([name, color]) => ({
      id: labelId++,
      name,
      color,
    }))
    const own = issues.filter((i) => i.repo === r.full_name)
    state.repos.push({
      ...r,
      labels,
      assignees: people.filter((p) => p.login).map((p) => ({ login: p.login, avatar_url: p.avatar_url })),
      branches: [r.default_branch, 'develop', ...own.flatMap((i) => BRANCHES[`${r.full_name}#${i.number}`] ?? [])],
      issues: [],
      next_number:
        Math.max(0, ...own.map((i) => i.number), ...pulls.filter((p) => p.repo === r.full_name).map((p) => p.number)) + 1,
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
      // Linked pull requests are the pulls area's (PULL_LINKS seeds them there).
      pulls: [],
      commits: BRANCHES[key]
        ? [
            {
              sha: (i.number * 2654435761).toString(16).padStart(8, '0').repeat(5).slice(0, 40),
              message: `Start on #${i.number}\n\nFirst pass.`,
              author,
              date: iso(2 * HOUR),
            },
          ]
        : [],
      sprint: seedSprintOf(key),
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
  const gitea = seedProjects(demo).gitea_server
  const labelsOfRepo = (full: string) => (gitea ? labelsOf(gitea, full) : [])
  const derived = workData({ projects, companies: [], users: [] } as unknown as Parameters<typeof workData>[0], demo.now)
  const repos = projects.flatMap((p) =>
    p.repos.map((r) => ({
      id: r.id,
      project_id: p.id,
      full_name: r.full_name,
      html_url: r.html_url,
      default_branch: r.default_branch,
    })),
  )
  const people = users
    .filter((u) => u.gitea_login)
    .map((u) => ({ login: u.gitea_login, gitea_id: u.gitea_user_id, avatar_url: '' }))
  const known = new Set(repos.map((r) => r.full_name))
  const iso = (ago: number) => new Date(demo.now - ago).toISOString()
  const list: SeedIssueInput[] = ISSUES.filter(([full]) => known.has(full)).map(
    ([full, number, title, type, priority, due, assignees, open, updatedH, ci]) => {
      return {
        repo: full,
        number,
        title,
        type,
        priority,
        due_date: due === null ? null : dayOf(demo.now + due * DAY),
        assignees,
        state: open ? 'open' : 'closed',
        created_at: iso(updatedH * HOUR + 12 * DAY),
        updated_at: iso(updatedH * HOUR),
        ci: ci ?? 'none',
        // A plain label or two of the repository's, picked by number, so issues carry labels as in Gitea.
        labels: labelsOfRepo(full)
          .filter((l, k) => !l.name.includes('/') && (number + k) % 3 === 0)
          .map((l) => l.name),
      }
    },
  )
  const issues = seedIssuesData(
    repos.filter((r, i) => repos.findIndex((x) => x.id === r.id) === i),
    list,
    derived.pulls.map((p) => ({
      repo: p.repo.full_name,
      number: p.number,
      title: p.title,
      author: p.author,
      state: p.state,
      ci: p.ci,
    })),
    people,
    demo.now,
  )
  // The repositories' labels are Gitea's; an issue keeps only the labels its repository has.
  for (const repo of issues.repos) {
    repo.labels = labelsOfRepo(repo.full_name)
    for (const i of repo.issues) i.labels = i.labels.filter((n) => repo.labels.some((l) => l.name === n))
  }
  return { issues }
}
