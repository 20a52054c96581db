import { describe, expect, it } from 'vitest'
import { PullTracker, indicatorStyle } from '@/features/frame/pullToRefresh'
import { frameShortcut, isTypingTarget, type ShortcutContext } from '@/features/frame/shortcuts'
import { bannerLine, bannerShown, type BannerInput } from '@/features/frame/updateBanner'
import { peekEnds } from '@/features/frame/composables/useSidebarPeek'
import { unreadBadge } from '@/features/notifications/composables/useUnreadCount'

describe('pull to refresh', () => {
  const pull = (moves: [number, number][]) => {
    const t = new PullTracker()
    t.begin(100, 100)
    const steps = moves.map(([x, y]) => t.move(x, y))
    return { t, steps }
  }

  it('starts after 8 px down and pulls half the finger’s travel, at most 80 px', () => {
    const { t, steps } = pull([
      [100, 106],
      [100, 109],
      [101, 160],
      [101, 400],
    ])
    expect(steps).toEqual(['waiting', 'pull', 'pull', 'pull'])
    expect(t.distance).toBe(80)
  })

  it.each<[string, [number, number][]]>([
    ['moving up', [[100, 97]]],
    ['moving sideways', [[108, 103]]],
  ])('ends before the pull on %s', (_name, moves) => {
    const { t, steps } = pull(moves)
    expect(steps.at(-1)).toBe('cancel')
    expect(t.tracking).toBe(false)
  })

  it('refreshes only from 60 px', () => {
    expect(pull([[100, 219]]).t.release()).toBe(false)
    expect(pull([[100, 220]]).t.release()).toBe(true)
    expect(pull([[100, 105]]).t.release()).toBe(false)
  })

  it('moves and turns the indicator with the distance', () => {
    expect(indicatorStyle(30, false)).toEqual({ offset: -6, opacity: 0.5, rotation: 90, primary: false })
    expect(indicatorStyle(80, false)).toMatchObject({ opacity: 1, rotation: 180, primary: true })
    expect(indicatorStyle(56, true)).toMatchObject({ offset: 20, opacity: 1 })
  })
})

describe('frame shortcuts', () => {
  const ctx: ShortcutContext = { apple: false, desktop: true, mac: false, settingsWindow: false, wide: true, typing: false }
  const key = (k: string, mods: Partial<Record<'metaKey' | 'ctrlKey' | 'altKey' | 'shiftKey', boolean>> = {}) => ({
    key: k,
    metaKey: false,
    ctrlKey: false,
    altKey: false,
    shiftKey: false,
    ...mods,
  })

  it.each<[string, ReturnType<typeof key>, Partial<ShortcutContext>, string | null]>([
    ['Ctrl+K', key('k', { ctrlKey: true }), {}, 'palette'],
    ['Ctrl+K while typing', key('k', { ctrlKey: true }), { typing: true }, 'palette'],
    ['Ctrl+Alt+K', key('k', { ctrlKey: true, altKey: true }), {}, null],
    ['Ctrl+S', key('s', { ctrlKey: true }), {}, 'sidebar'],
    ['Cmd+S off Apple', key('s', { metaKey: true }), {}, null],
    ['Cmd+S on Apple', key('s', { metaKey: true }), { apple: true }, 'sidebar'],
    ['Ctrl+Shift+S', key('S', { ctrlKey: true, shiftKey: true }), {}, null],
    ['Ctrl+S while typing', key('s', { ctrlKey: true }), { typing: true }, null],
    ['Ctrl+S narrow', key('s', { ctrlKey: true }), { wide: false }, null],
    ['Ctrl+S in the settings window', key('s', { ctrlKey: true }), { settingsWindow: true }, null],
    ['Ctrl+,', key(',', { ctrlKey: true }), {}, 'settings'],
    ['Ctrl+, in a browser', key(',', { ctrlKey: true }), { desktop: false }, null],
    ['Ctrl+, on macOS', key(',', { ctrlKey: true }), { mac: true }, null],
    ['Ctrl+, in the settings window', key(',', { ctrlKey: true }), { settingsWindow: true }, null],
  ])('%s', (_name, e, change, expected) => {
    expect(frameShortcut(e, { ...ctx, ...change })).toBe(expected)
  })

  it('knows when the user is typing', () => {
    document.body.innerHTML =
      '<input id="i"><div id="d" contenteditable="true"><span id="s"></span></div><button id="b"></button>'
    expect(isTypingTarget(document.getElementById('i'))).toBe(true)
    expect(isTypingTarget(document.getElementById('s'))).toBe(true)
    expect(isTypingTarget(document.getElementById('b'))).toBe(false)
    expect(isTypingTarget(null)).toBe(false)
  })
})

describe('peeking', () => {
  it.each([
    [273, 41, false, true],
    [272, 300, false, false],
    [600, 40, false, false],
    [600, 300, true, false],
  ])('pointer at %i,%i (popup %s) ends the peek: %s', (x, y, popup, ends) => {
    expect(peekEnds(x, y, popup)).toBe(ends)
  })
})

describe('update banner', () => {
  const base: BannerInput = { hasRelease: true, dismissed: false, busy: false, phase: 'available', progress: null, error: '' }
  it.each<[Partial<BannerInput>, boolean]>([
    [{}, true],
    [{ hasRelease: false }, false],
    [{ dismissed: true }, false],
    [{ dismissed: true, busy: true, phase: 'downloading' }, true],
    [{ dismissed: true, phase: 'error' }, true],
  ])('shown %j → %s', (change, shown) => {
    expect(bannerShown({ ...base, ...change })).toBe(shown)
  })

  it.each<[Partial<BannerInput>, string]>([
    [{}, 'Quillbank restarts to finish the update.'],
    [{ phase: 'downloading' }, 'Downloading…'],
    [{ phase: 'downloading', progress: 42 }, 'Downloading… 42%'],
    [{ phase: 'verifying' }, 'Checking the signature…'],
    [{ phase: 'installing' }, 'Installing…'],
    [{ phase: 'ready' }, 'Restarting…'],
    [{ phase: 'error', error: 'bad signature' }, 'bad signature'],
  ])('line %j', (change, line) => {
    expect(bannerLine({ ...base, ...change })).toBe(line)
  })
})

describe('unread badge', () => {
  it.each([
    [0, '0'],
    [9, '9'],
    [10, '9+'],
    [12, '9+'],
  ])('%i → %s', (n, text) => expect(unreadBadge(n)).toBe(text))
})
