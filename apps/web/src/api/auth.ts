import { $api } from './client'
import type { Envelope, LoginBody, LoginResult, RefreshResult, VerifyEmailReply } from '@quillbank/contract'

export const authApi = {
  login: (body: LoginBody) => $api<Envelope<LoginResult>>('/auth/login', { method: 'POST', body }),
  refresh: (refresh_token: string) => $api<Envelope<RefreshResult>>('/auth/refresh', { method: 'POST', body: { refresh_token } }),
  logout: () => $api<Envelope<unknown>>('/auth/logout', { method: 'POST' }),
  verifyEmail: (id: string, code: string) => $api<VerifyEmailReply>('/auth/verify', { query: { id, code } }),
}
