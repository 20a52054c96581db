// The demo's pull requests: the ones My work lists, with real file texts, commits, reviews and checks, and one
// large pull request (60 files, 6,000 changed lines) for the diff view's benchmark.
import type { PullCheck } from '@quillbank/contract'
import type { Demo } from '../../demo.ts'
import { seed as seedProjects } from '../projects/seed.ts'
import { seed as seedUsers } from '../users/seed.ts'
import { PULL_LINKS } from '../issues/seed.ts'
import { newIssueRec, type IssueRec } from '../issues/state.ts'
import { workData } from '../work/seed.ts'
import { fakeSha, type PullCommitRec, type PullRequestRec, type PullsState, type ReviewRec } from './state.ts'

const MIN = 60_000
const HOUR = 60 * MIN

/** The large pull request's number in acme/storefront. */
export const SCALE_PULL = { repo: 'acme/storefront', number: 240, files: 60, lines: 6000 }

/** A source file of `n` lines. */
export function sourceText(name: string, n: number): string {
  const lines: string[] = [`// ${name}: generated for the demo.`]
  for (let i = 1; lines.length < n; i++) {
    const fn = `${name.replace(/[^A-Za-z0-9]/g, '_')}Step${i}`
    lines.push(
      `export function ${fn}(input: number): number {`,
      `  const scale = ${i}`,
      `  if (input < 0) return 0`,
      `  return input * scale`,
      '}',
    )
  }
  return `${lines.slice(0, n).join('\n')}\n`
}

/** The text with every line of the given 10-line regions rewritten: 10 deletions and 10 additions each. */
export function rewrite(text: string, regions: readonly number[], variant: number): string {
  const lines = text.split('\n')
  for (const r of regions)
    for (let i = r * 10; i < r * 10 + 10 && i < lines.length - 1; i++)
      lines[i] = lines[i]!.replace('return 0', "throw new RangeError('negative input')") + ` // v${variant}`
  return lines.join('\n')
}

function issuePart(
  number: number,
  title: string,
  body: string,
  author: { id: number; login: string },
  at: string,
  labels: string[] = [],
  assignees: string[] = [],
): IssueRec {
  return newIssueRec({ number, author, created_at: at, title, body, labels, assignees })
}

function checksFor(ci: string, sha: string, full: string, now: number): PullCheck[] {
  const iso = (ago: number) => new Date(now - ago).toISOString()
  const run = (
    k: number,
    workflow: string,
    title: string,
    status: string,
    conclusion: string | null,
    took: number,
  ): PullCheck => ({
    id: `run-${sha.slice(0, 8)}-${k}`,
    workflow: `.gitea/workflows/${workflow}`,
    title,
    status,
    conclusion,
    started_at: iso(40 * MIN),
    ...(status === 'completed' ? { completed_at: iso(40 * MIN - took) } : {}),
    run_number: 400 + k,
    html_url: `https://git.brightforge.example/${full}/actions/runs/${400 + k}`,
  })
  if (ci === 'none') return []
  const lint = run(1, 'lint.yml', 'Lint and typecheck', 'completed', 'success', 95_000)
  if (ci === 'success') return [run(0, 'ci.yml', 'Build and test', 'completed', 'success', 312_000), lint]
  if (ci === 'failure') return [run(0, 'ci.yml', 'Build and test', 'completed', 'failure', 188_000), lint]
  return [run(0, 'ci.yml', 'Build and test', 'in_progress', null, 0), lint]
}

export function seed(demo: Demo): Partial<PullsState> {
  const projects = seedProjects(demo).projects ?? []
  const users = seedUsers(demo).users ?? []
  const person = (login: string) => ({ id: users.find((u) => u.gitea_login === login)?.gitea_user_id ?? 0, login })
  const name = (login: string) => users.find((u) => u.gitea_login === login)?.full_name ?? login
  const derived = workData({ projects, companies: [], users: [] } as unknown as Parameters<typeof workData>[0], demo.now)
  const iso = (ago: number) => new Date(demo.now - ago).toISOString()
  let reviewId = 1
  let commentId = 100_000
  const pulls: PullRequestRec[] = []

  for (const p of derived.pulls) {
    const closes = Object.entries(PULL_LINKS)
      .find(([key, ns]) => key.startsWith(`${p.repo.full_name}#`) && ns.includes(p.number))?.[0]
      .split('#')[1]
    const slug = p.title
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, '-')
      .replace(/^-|-$/g, '')
      .slice(0, 30)
    const mod = slug.split('-').slice(0, 2).join('_') || 'change'
    const created = iso((p.number % 5) * 24 * HOUR + 30 * HOUR)
    const base = {
      [`src/${mod}.ts`]: sourceText(mod, 60),
      'src/config.ts': sourceText('config', 30),
      'README.md': `# ${p.repo.full_name}\n\nThe ${p.repo.full_name.split('/')[1]} service.\n\n## Running\n\nnpm install\nnpm start\n`,
    }
    const commits: PullCommitRec[] = [
      {
        sha: fakeSha(`${p.repo.full_name}#${p.number}:1`),
        message: `${p.title}\n\nFirst pass.`,
        author: p.author,
        name: name(p.author),
        created_at: iso(26 * HOUR),
        files: { [`src/${mod}.ts`]: rewrite(sourceText(mod, 60), [1, 4], 2) },
      },
      {
        sha: fakeSha(`${p.repo.full_name}#${p.number}:2`),
        message: 'Tests for the new path',
        author: p.author,
        name: name(p.author),
        created_at: iso(25 * HOUR),
        files: { [`test/${mod}.test.ts`]: sourceText(`${mod}_test`, 24) },
      },
      {
        sha: fakeSha(`${p.repo.full_name}#${p.number}:3`),
        message: 'Document the change',
        author: p.author,
        name: name(p.author),
        created_at: iso((p.number % 3) * HOUR + 2 * HOUR),
        files: { 'README.md': `${base['README.md']}\n## ${p.title}\n\nSee the pull request.\n` },
      },
    ]
    const reviews: ReviewRec[] = []
    const reviewer = p.reviewers[0]
    if (reviewer && p.state === 'open' && p.number % 2 === 0) {
      reviews.push({
        id: reviewId++,
        author: reviewer,
        state: p.ci === 'failure' ? 'changes_requested' : 'approved',
        body: p.ci === 'failure' ? 'CI is red and the error path needs a test.' : 'Looks good to me.',
        submitted_at: iso(3 * HOUR),
        commit_id: commits.at(-1)!.sha,
        dismissed: false,
        comments: [
          {
            id: commentId++,
            author: reviewer,
            body: 'Could this throw instead?\n\n```suggestion\n  if (input < 0) throw new RangeError("negative")\n```',
            path: `src/${mod}.ts`,
            line: 14,
            side: 'new',
            diff_hunk: `@@ -12,3 +12,3 @@\n   const scale = 3\n-  if (input < 0) return 0`,
            created_at: iso(3 * HOUR),
          },
        ],
      })
    }
    const issue = issuePart(
      p.number,
      p.title,
      closes ? `Closes #${closes}\n\nThis changes \`src/${mod}.ts\` and adds tests.` : '',
      person(p.author),
      created,
      p.number % 3 === 0 ? ['frontend'] : [],
      [p.author],
    )
    if (p.state === 'open' && p.number % 3 === 1)
      issue.comments.push({
        id: commentId++,
        body: 'I will look at this after lunch.',
        author: person(reviewer ?? 'olivia'),
        created_at: iso(5 * HOUR),
        updated_at: iso(5 * HOUR),
      })
    pulls.push({
      repo_id: p.repo.id,
      project_id: p.project.id,
      number: p.number,
      issue,
      state: p.state,
      draft: p.reviewers.length === 0 && p.state === 'open',
      merged_at: p.state === 'merged' ? p.updated_at : null,
      merged_by: p.state === 'merged' ? p.author : null,
      merge: null,
      head_ref: `${p.author}/${p.number}-${slug}`,
      base_ref: p.repo.default_branch,
      mergeable: p.ci !== 'failure',
      base,
      commits,
      reviews,
      requested_reviewers: [...p.reviewers],
      milestone: p.number % 2 ? null : 'Spring release',
      seed_checks: checksFor(p.ci, commits.at(-1)!.sha, p.repo.full_name, demo.now),
      issues: closes ? [Number(closes)] : [],
    })
  }

  const store = projects
    .flatMap((pr) => pr.repos.map((r) => ({ project: pr, repo: r })))
    .find((x) => x.repo.full_name === SCALE_PULL.repo)
  if (store) pulls.push(scalePull(store.repo.id, store.project.id, person('dmitri'), name('dmitri'), iso, demo.now))
  return { pulls: { pulls, next_review_id: reviewId } }
}

/**
 * 60 files and 6,000 changed lines: 10 added files of 100 lines, 45 files with five 10-line regions
 * rewritten (100 changed lines each) and 5 deleted files of 100 lines.
 */
export function scalePull(
  repoId: string,
  projectId: string,
  author: { id: number; login: string },
  authorName: string,
  iso: (ago: number) => string,
  now: number,
): PullRequestRec {
  const base: Record<string, string> = {}
  const files: Record<string, string | null> = {}
  for (let k = 0; k < 45; k++) {
    const path = `src/catalogue/module${String(k).padStart(2, '0')}.ts`
    base[path] = sourceText(`module${k}`, 300)
    files[path] = rewrite(base[path], [2, 8, 14, 20, 26], 1 + (k % 4))
  }
  for (let k = 0; k < 10; k++) files[`src/catalogue/added/part${k}.ts`] = sourceText(`part${k}`, 100)
  for (let k = 0; k < 5; k++) {
    const path = `src/legacy/old${k}.ts`
    base[path] = sourceText(`old${k}`, 100)
    files[path] = null
  }
  const sha = fakeSha(`scale:${repoId}`)
  return {
    repo_id: repoId,
    project_id: projectId,
    number: SCALE_PULL.number,
    issue: issuePart(
      SCALE_PULL.number,
      'Rework the catalogue modules',
      'A large rework of the catalogue: every module validates its input.',
      author,
      iso(50 * HOUR),
    ),
    state: 'open',
    draft: false,
    merged_at: null,
    merged_by: null,
    merge: null,
    head_ref: 'feat/240-catalogue-rework',
    base_ref: 'main',
    mergeable: true,
    base,
    commits: [
      { sha, message: 'Rework the catalogue modules', author: author.login, name: authorName, created_at: iso(48 * HOUR), files },
    ],
    reviews: [],
    requested_reviewers: ['olivia'],
    milestone: null,
    seed_checks: checksFor('success', sha, SCALE_PULL.repo, now),
    issues: [],
  }
}
