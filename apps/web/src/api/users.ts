import { $api } from './client'
import type { ChangePasswordBody, Envelope, UpdateUserBody, User } from '@quillbank/contract'

export const usersApi = {
  me: (signal?: AbortSignal) => $api<Envelope<User>>('/users/me', { signal }),
  update: (body: UpdateUserBody) => $api<Envelope<User>>('/users/me', { method: 'PUT', body }),
  uploadAvatar: (file: Blob, name = 'avatar') => {
    const form = new FormData()
    form.append('file', file, name)
    return $api<Envelope<User>>('/users/me/avatar', { method: 'PUT', body: form })
  },
  deleteAvatar: () => $api<Envelope<unknown>>('/users/me/avatar', { method: 'DELETE' }),
  changePassword: (body: ChangePasswordBody) => $api<Envelope<unknown>>('/users/me/password', { method: 'PUT', body }),
}
