import type { UpdatePhase } from '@/features/settings'

export interface BannerInput {
  hasRelease: boolean
  dismissed: boolean
  busy: boolean
  phase: UpdatePhase
  progress: number | null
  error: string
}

export function bannerShown(i: BannerInput): boolean {
  return i.hasRelease && (!i.dismissed || i.busy || i.phase === 'error')
}

/** The line under the heading for the current phase. */
export function bannerLine(i: BannerInput): string {
  if (i.phase === 'error') return i.error || 'The update failed.'
  switch (i.phase) {
    case 'downloading':
      return i.progress === null ? 'Downloading…' : `Downloading… ${i.progress}%`
    case 'verifying':
      return 'Checking the signature…'
    case 'installing':
      return 'Installing…'
    case 'ready':
      return 'Restarting…'
    default:
      return 'Quillbank restarts to finish the update.'
  }
}
