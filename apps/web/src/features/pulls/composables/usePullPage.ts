// Everything one pull request page holds: the cached server data, the rights, and what lives only in the page
// (draft line comments, the review being written, reviews and comments being sent). Shared with the page's
// parts through provide/inject.
import { computed, inject, provide, ref, shallowRef, watch, type InjectionKey } from 'vue'
import { toast } from 'vue-sonner'
import type { IssueComment, MergeMethod, Project, PullCommit, PullFiles, PullRequest, PullReview } from '@quillbank/contract'
import { api, statusOf } from '@/api'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { useVisiblePolling } from '@/shared/composables/useLive'
import { useAuthStore } from '@/features/session'
import { giteaErrorView, projectKeys, toastGiteaError } from '@/features/projects'
import { useRenderedMarkdown } from '@/features/markdown'
import { PULL_FRESH_MS, PULL_POLL_MS, pullKeys } from '../queries'
import { draftKey, reviewCommit, splitSuggestions, VERDICT_STATE, type DraftComment, type Verdict } from '../rules'

export function usePullPage(repoIdOf: () => string, numberOf: () => number) {
  const auth = useAuthStore()
  const repoId = computed(repoIdOf)
  const number = computed(numberOf)

  const pullQuery = useKeyedQuery<PullRequest | null>(
    () => pullKeys.pull(repoId.value, number.value),
    async ({ signal }) => (await api.pulls.getPull(repoId.value, number.value, signal)).data ?? null,
    { default: () => null },
  )
  const commentsQuery = useKeyedQuery<IssueComment[] | null>(
    () => pullKeys.comments(repoId.value, number.value),
    async ({ signal }) => (await api.issues.listIssueComments(repoId.value, number.value, signal)).data ?? [],
    { default: () => null },
  )
  useVisiblePolling(() => {
    void pullQuery.refresh({ background: true })
    void commentsQuery.refresh({ background: true })
  }, PULL_POLL_MS)

  const pull = computed(() => pullQuery.data.value)
  const headSha = computed(() => pull.value?.head.sha ?? '')
  const notFound = computed(() => !pull.value && pullQuery.status.value === 'error' && statusOf(pullQuery.error.value) === 404)

  const commitsQuery = useKeyedQuery<PullCommit[] | null>(
    () => pullKeys.commits(repoId.value, number.value, headSha.value),
    async ({ signal }) =>
      headSha.value ? ((await api.pulls.getPullCommits(repoId.value, number.value, signal)).data ?? []) : null,
    { default: () => null, staleTime: PULL_FRESH_MS, immediate: headSha.value !== '' },
  )

  // The file list loads on the first opening of the Files tab.
  const filesOpened = ref(false)
  const filesQuery = useKeyedQuery<PullFiles | null>(
    () => pullKeys.files(repoId.value, number.value, filesOpened.value ? headSha.value : ''),
    async ({ signal }) =>
      filesOpened.value ? ((await api.pulls.getPullFiles(repoId.value, number.value, signal)).data ?? null) : null,
    { default: () => null, staleTime: PULL_FRESH_MS, immediate: false },
  )
  function openFiles() {
    if (filesOpened.value) return
    filesOpened.value = true
  }

  const projectQuery = useKeyedQuery<Project | null>(
    () => projectKeys.detail(pull.value?.project_id ?? ''),
    async ({ signal }) =>
      pull.value?.project_id ? ((await api.projects.get(pull.value.project_id, signal)).data ?? null) : null,
    { default: () => null, immediate: !!pull.value?.project_id },
  )

  // --- rights ---
  const isOpen = computed(() => pull.value?.state === 'open')
  const canWrite = computed(() => auth.canWriteIssues && isOpen.value)
  const canMerge = computed(() => auth.scopeAll || projectQuery.data.value?.my_role === 'dev')
  const myLogin = computed(() => auth.giteaLogin || auth.user?.username || '')

  // --- page-only state, cleared when another pull request is shown ---
  const drafts = shallowRef<Map<string, DraftComment>>(new Map())
  const verdict = ref<Verdict>('comment')
  const summary = ref('')
  const reviewError = ref('')
  const sendingReviews = shallowRef<PullReview[]>([])
  const pendingComments = shallowRef<IssueComment[]>([])
  const commentText = ref('')
  const commentError = ref('')
  /** The line whose comment form is open: its draft key. */
  const openLine = ref<string | null>(null)
  const titleEditing = ref(false)
  const localPatch = shallowRef<Partial<PullRequest>>({})

  function reset() {
    drafts.value = new Map()
    verdict.value = 'comment'
    summary.value = ''
    reviewError.value = ''
    sendingReviews.value = []
    pendingComments.value = []
    commentText.value = ''
    commentError.value = ''
    openLine.value = null
    lineForm.text = ''
    titleEditing.value = false
    localPatch.value = {}
    filesOpened.value = false
  }
  watch([repoId, number], reset)

  const shown = computed<PullRequest | null>(() => (pull.value ? { ...pull.value, ...localPatch.value } : null))
  // A fresh answer replaces what was shown at once.
  watch(pull, () => (localPatch.value = {}))

  const same = (r: string, n: number) => r === repoId.value && n === number.value

  function saveDraft(d: DraftComment) {
    const next = new Map(drafts.value)
    next.set(draftKey(d), d)
    drafts.value = next
  }
  function removeDraft(key: string) {
    const next = new Map(drafts.value)
    next.delete(key)
    drafts.value = next
  }
  const draftList = computed(() => [...drafts.value.values()])

  // The open line form. Plain, not reactive: typing in it must not redraw the diff.
  const lineForm = { path: '', line: 0, side: 'new' as 'old' | 'new', source: '', text: '' }
  const formDraft = (): DraftComment => ({
    path: lineForm.path,
    line: lineForm.line,
    side: lineForm.side,
    source: lineForm.source,
    body: lineForm.text.trim(),
    sha: filesQuery.data.value?.head_sha ?? '',
  })
  function openLineForm(target: { path: string; line: number; side: 'old' | 'new'; source: string }) {
    const key = draftKey(target)
    if (openLine.value === key) return
    if (openLine.value && lineForm.text.trim()) saveDraft(formDraft())
    Object.assign(lineForm, target, { text: drafts.value.get(key)?.body ?? '' })
    openLine.value = key
  }
  function closeLineForm() {
    openLine.value = null
    lineForm.text = ''
  }
  function addLineDraft() {
    if (!lineForm.text.trim()) return
    saveDraft(formDraft())
    closeLineForm()
  }

  // --- writes ---
  async function saveTitle(title: string) {
    const p = shown.value
    const t = title.trim()
    titleEditing.value = false
    if (!p || !t || t === p.title) return
    localPatch.value = { ...localPatch.value, title: t }
    try {
      await api.issues.updateIssue(repoId.value, p.number, { title: t })
    } catch (e) {
      toastGiteaError('Title not saved', e)
    }
    void pullQuery.refresh()
  }

  async function postComment() {
    const text = commentText.value.trim()
    if (!text) return
    const r = repoId.value
    const n = number.value
    const at = new Date().toISOString()
    const temp: IssueComment = {
      id: -Date.now(),
      body: text,
      author: { id: 0, login: myLogin.value },
      created_at: at,
      updated_at: at,
    }
    pendingComments.value = [...pendingComments.value, temp]
    commentText.value = ''
    commentError.value = ''
    const drop = () => (pendingComments.value = pendingComments.value.filter((c) => c.id !== temp.id))
    try {
      const reply = await api.issues.createIssueComment(r, n, text)
      drop()
      if (same(r, n)) commentsQuery.mutate((list) => [...(list ?? []), reply.data])
    } catch (e) {
      drop()
      const view = giteaErrorView(e)
      if (view.reconnect) void auth.fetchGitea()
      if (same(r, n)) {
        commentText.value = commentText.value.trim() ? `${text}\n\n${commentText.value}` : text
        commentError.value = view.message
      }
    }
  }

  const reviewBusy = computed(() => sendingReviews.value.length > 0)

  async function sendReview() {
    const p = shown.value
    if (!p) return
    const r = repoId.value
    const n = number.value
    const sent = draftList.value
    const body = summary.value.trim()
    const at = new Date().toISOString()
    const me = { login: myLogin.value, avatar_url: '' }
    const temp: PullReview = {
      id: -Date.now(),
      author: me,
      state: VERDICT_STATE[verdict.value],
      body,
      submitted_at: at,
      dismissed: false,
      stale: false,
      comments: sent.map((d, k) => ({
        id: -k - 1,
        author: me,
        body: d.body,
        path: d.path,
        line: d.line,
        side: d.side,
        diff_hunk: ` ${d.source}`,
        created_at: at,
      })),
    }
    sendingReviews.value = [...sendingReviews.value, temp]
    reviewError.value = ''
    try {
      await api.pulls.createPullReview(r, n, {
        event: verdict.value,
        body,
        commit_id: reviewCommit(sent, filesQuery.data.value?.head_sha, p.head.sha),
        comments: sent.map((d) => ({ path: d.path, line: d.line, side: d.side, body: d.body })),
      })
      if (same(r, n)) {
        const left = new Map(drafts.value)
        for (const d of sent) if (left.get(draftKey(d)) === d) left.delete(draftKey(d))
        drafts.value = left
        summary.value = ''
        verdict.value = 'comment'
      }
    } catch (e) {
      const view = giteaErrorView(e)
      if (view.reconnect) void auth.fetchGitea()
      if (same(r, n)) reviewError.value = view.message
      toast.error('Review not sent', { description: view.message })
    } finally {
      await pullQuery.refresh()
      sendingReviews.value = sendingReviews.value.filter((x) => x !== temp)
    }
  }

  /** Merges; the error text on failure (shown in the reopened dialog), else null. */
  async function merge(method: MergeMethod, title: string, message: string, deleteBranch: boolean): Promise<string | null> {
    const p = shown.value
    if (!p) return null
    try {
      await api.pulls.mergePull(repoId.value, p.number, {
        method,
        title,
        message,
        delete_branch: deleteBranch,
        head_sha: p.head.sha,
      })
      pullQuery.mutate((cur) => (cur ? { ...cur, state: 'merged', merged: true, merged_at: new Date().toISOString() } : cur))
      toast.success('Pull request merged')
      void pullQuery.refresh()
      return null
    } catch (e) {
      const view = giteaErrorView(e)
      if (view.reconnect) void auth.fetchGitea()
      toast.error('Merge failed', { description: view.message })
      void pullQuery.refresh()
      return view.message
    }
  }

  /** Applies a sidebar edit at once and sends it; the pull request is fetched again either way. */
  async function saveList(
    kind: 'reviewers' | 'assignees' | 'labels',
    next: string[],
    added: string[],
    removed: string[],
    known: readonly { id: number; name: string; color: string }[] = [],
  ) {
    const p = shown.value
    if (!p) return
    const r = repoId.value
    const n = p.number
    try {
      if (kind === 'reviewers') {
        const people = [...p.requested_reviewers, ...p.reviews.map((x) => x.author)]
        localPatch.value = {
          ...localPatch.value,
          requested_reviewers: next.map((login) => people.find((x) => x.login === login) ?? { login, avatar_url: '' }),
        }
        await api.pulls.setPullReviewers(r, n, { add: added, remove: removed })
      } else if (kind === 'assignees') {
        localPatch.value = {
          ...localPatch.value,
          assignees: next.map((login) => p.assignees.find((x) => x.login === login) ?? { login, avatar_url: '' }),
        }
        await api.issues.updateIssue(r, n, { assignees: next })
      } else {
        const all = [...p.labels, ...known]
        localPatch.value = {
          ...localPatch.value,
          labels: next.flatMap((id) => all.filter((l) => String(l.id) === id).slice(0, 1)),
        }
        await api.issues.updateIssue(r, n, { labels: next.map(Number) })
      }
    } catch (e) {
      toastGiteaError('Could not save changes', e)
    }
    if (same(r, n)) void pullQuery.refresh()
  }

  // Every markdown text the page shows, rendered in batches; suggestion blocks are drawn by the page itself.
  const texts = computed(() => {
    const p = shown.value
    if (!p) return []
    const bodies = [
      p.body,
      ...(commentsQuery.data.value ?? []).map((c) => c.body),
      ...pendingComments.value.map((c) => c.body),
      ...[...p.reviews, ...sendingReviews.value].flatMap((r) => [r.body, ...r.comments.map((c) => c.body)]),
      ...draftList.value.map((d) => d.body),
    ]
    return bodies.flatMap((b) => splitSuggestions(b).flatMap((part) => (part.kind === 'text' ? [part.text] : [])))
  })
  const rendered = useRenderedMarkdown(repoId, texts)

  return {
    html: rendered.html,
    repoId,
    number,
    pullQuery,
    commentsQuery,
    commitsQuery,
    filesQuery,
    projectQuery,
    pull: shown,
    headSha,
    notFound,
    filesOpened,
    openFiles,
    isOpen,
    canWrite,
    canMerge,
    canComment: computed(() => auth.canWriteIssues),
    canEditTitle: computed(() => auth.canWriteIssues),
    myLogin,
    drafts,
    draftList,
    saveDraft,
    removeDraft,
    openLine,
    lineForm,
    openLineForm,
    closeLineForm,
    addLineDraft,
    verdict,
    summary,
    reviewError,
    reviewBusy,
    sendingReviews,
    pendingComments,
    commentText,
    commentError,
    titleEditing,
    saveTitle,
    postComment,
    sendReview,
    merge,
    saveList,
  }
}

export type PullPage = ReturnType<typeof usePullPage>

const KEY: InjectionKey<PullPage> = Symbol('pull-page')
export const providePullPage = (page: PullPage) => provide(KEY, page)
export function usePull(): PullPage {
  const page = inject(KEY)
  if (!page) throw new Error('usePull outside a pull request page')
  return page
}
