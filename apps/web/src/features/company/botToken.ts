// The company Gitea form's decisions: bot-token modes, when Save is on, and the body it sends.
import type { CompanyGitea, CompanyGiteaBody } from '@quillbank/contract'
import { sameTags } from './tags'

export type BotTokenMode = 'keep' | 'replace' | 'clear'

export const REPO_ORG_MAX = 100
export const REPLACE_EMPTY_TEXT = 'Enter the new bot token, or cancel the replacement.'
export const NO_ENCRYPTION_KEY_TEXT = 'The server cannot store a bot token yet: TOKEN_ENC_KEY is not set.'

export interface CompanyGiteaDraft {
  repoOrg: string
  owners: readonly string[]
  mode: BotTokenMode
  newToken: string
}

export function draftFrom(stored: CompanyGitea): CompanyGiteaDraft {
  return { repoOrg: stored.repo_org, owners: [...stored.allowed_owners], mode: 'keep', newToken: '' }
}

/** The hint without the dots or ellipsis the server may put in front. */
export function tokenHint(hint: string): string {
  return hint.replace(/^[.…•·\s]+/u, '')
}

/** The line shown in keep mode. */
export function keepLine(stored: Pick<CompanyGitea, 'bot_token_set' | 'bot_token_hint'>): string {
  if (!stored.bot_token_set) return 'Not set'
  const hint = tokenHint(stored.bot_token_hint)
  return hint ? `Set, ends in ••••${hint}` : 'Set'
}

export function isDirty(stored: CompanyGitea, draft: CompanyGiteaDraft): boolean {
  return draft.repoOrg.trim() !== stored.repo_org || !sameTags(draft.owners, stored.allowed_owners) || draft.mode !== 'keep'
}

/** The body to send, or the text that stops the save. */
export function saveBody(draft: CompanyGiteaDraft): { body: CompanyGiteaBody } | { problem: string } {
  const body: CompanyGiteaBody = { repo_org: draft.repoOrg.trim(), allowed_owners: [...draft.owners] }
  if (draft.mode === 'replace') {
    const token = draft.newToken.trim()
    if (token === '') return { problem: REPLACE_EMPTY_TEXT }
    body.bot_token = token
  } else if (draft.mode === 'clear') body.bot_token = ''
  return { body }
}

/** The mode buttons of keep mode: "Replace" or "Set token", and "Remove" only while a token is stored. */
export function keepActions(stored: Pick<CompanyGitea, 'bot_token_set'>): { replaceLabel: string; canRemove: boolean } {
  return { replaceLabel: stored.bot_token_set ? 'Replace' : 'Set token', canRemove: stored.bot_token_set }
}
