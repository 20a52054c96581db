import { describe, expect, it } from 'vitest'
import type { CiJob, CiWorkflow } from '@quillbank/contract'
import {
  branchChoices,
  canCancel,
  canRerunFailed,
  chooseJob,
  dispatchError,
  dispatchInputs,
  repoTab,
  runBranch,
  runTitle,
  runsPaging,
  workflowKey,
} from '@/features/repos/runs'
import { logLines, visibleRange } from '@/features/repos/logView'

const job = (id: number, conclusion: string | null, status = conclusion ? 'completed' : 'in_progress'): CiJob => ({
  id,
  name: `job ${id}`,
  status,
  conclusion,
  started_at: null,
  completed_at: null,
})
const wf = (over: Partial<CiWorkflow> = {}): CiWorkflow => ({ id: '', name: 'CI', path: '.gitea/workflows/ci.yml', ...over })

describe('runs list', () => {
  it.each([
    [1, 30, { shown: true, newer: false, older: true }],
    [1, 29, { shown: false, newer: false, older: false }],
    [2, 29, { shown: true, newer: true, older: false }],
    [3, 0, { shown: true, newer: true, older: false }],
    [1, 0, { shown: false, newer: false, older: false }],
  ])('page %i with %i runs', (page, count, want) => expect(runsPaging(page, count)).toEqual(want))

  it('shows the event, with spaces, for a run without a branch', () => {
    expect(runBranch({ head_branch: '', event: 'workflow_dispatch' })).toEqual({ text: 'workflow dispatch', muted: true })
    expect(runBranch({ head_branch: 'main', event: 'push' })).toEqual({ text: 'main', muted: false })
  })

  it('titles a run by its title, else its workflow file', () => {
    expect(runTitle({ title: '', workflow: '.gitea/workflows/deploy.yml' })).toBe('deploy.yml')
    expect(runTitle({ title: 'Fix it', workflow: '.gitea/workflows/deploy.yml' })).toBe('Fix it')
  })

  it.each([
    ['pulls', 'pulls'],
    [['board'], 'board'],
    ['nope', 'runs'],
    [undefined, 'runs'],
  ])('tab query %j opens %s', (q, tab) => expect(repoTab(q)).toBe(tab))

  it('lists the default branch first when the branches lack it', () => {
    expect(branchChoices([{ name: 'dev' }], 'main')).toEqual(['main', 'dev'])
    expect(branchChoices([{ name: 'dev' }, { name: 'main' }], 'main')).toEqual(['dev', 'main'])
  })
})

describe('run sheet', () => {
  it('opens on the chosen job while listed, else the first failed one, else the first', () => {
    const jobs = [job(1, 'success'), job(2, 'failure'), job(3, 'failure')]
    expect(chooseJob(jobs, null)?.id).toBe(2)
    expect(chooseJob(jobs, 3)?.id).toBe(3)
    expect(chooseJob(jobs, 99)?.id).toBe(2)
    expect(chooseJob([job(4, 'success'), job(5, null)], null)?.id).toBe(4)
    expect(chooseJob([], null)).toBeNull()
  })

  it('offers rerun of failed jobs and cancel by the run keys', () => {
    expect(canRerunFailed([job(1, 'success'), job(2, 'timed_out')])).toBe(true)
    expect(canRerunFailed([job(1, 'success'), job(2, 'cancelled')])).toBe(false)
    expect(['queued', 'waiting', 'in_progress', 'running'].every((status) => canCancel({ status, conclusion: null }))).toBe(true)
    expect(canCancel({ status: 'completed', conclusion: 'failure' })).toBe(false)
    expect(canCancel({ status: 'pending', conclusion: null })).toBe(false)
  })
})

describe('dispatch', () => {
  const rows = (...names: string[]) => names.map((name, i) => ({ name, value: `v${i}` }))
  it.each([
    [null, 'main', [], 'Choose a workflow.'],
    [wf(), '  ', [], 'Choose a branch to run on.'],
    [wf(), 'main', rows(' env', 'env'), 'Each input name can be used once.'],
    [wf(), 'main', rows('env', '', ''), null],
    [wf(), 'main', rows('env', 'Env'), null],
  ])('workflow %j on %j with %j → %s', (workflow, branch, inputs, want) =>
    expect(dispatchError({ workflow, branch, inputs })).toBe(want),
  )

  it('sends trimmed non-empty names, and no inputs when there are none', () => {
    expect(dispatchInputs(rows(' env ', '', 'debug'))).toEqual({ env: 'v0', debug: 'v2' })
    expect(dispatchInputs(rows('', ' '))).toBeUndefined()
  })

  it('keys a workflow by id, else by file name', () => {
    expect(workflowKey(wf({ id: '7' }))).toBe('7')
    expect(workflowKey(wf())).toBe('ci.yml')
  })
})

describe('log view', () => {
  it('splits lines without a trailing empty one', () => {
    expect(logLines('')).toEqual([])
    expect(logLines('a\nb\n')).toEqual(['a', 'b'])
    expect(logLines('a\n\nb')).toEqual(['a', '', 'b'])
  })

  it('draws the lines in view with some to spare, clamped to the log', () => {
    expect(visibleRange(100_000, 0, 360, 18)).toEqual({ start: 0, end: 40 })
    expect(visibleRange(100_000, 18 * 50_000, 360, 18)).toEqual({ start: 49_980, end: 50_040 })
    expect(visibleRange(30, 18 * 25, 360, 18)).toEqual({ start: 5, end: 30 })
    expect(visibleRange(0, 0, 360, 18)).toEqual({ start: 0, end: 0 })
  })
})
