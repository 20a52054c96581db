import { $api } from './client'
import type { ChangePasswordBody, Envelope, UpdateUserBody, User } from '@quillbank/contract'

export const usersApi = {
  fetchMe: (signal?: AbortSignal) => $api<Envelope<User>>('/users/me', { signal }),
  updateUser: (body: UpdateUserBody) => $api<Envelope<User>>('/users/me', { method: 'PUT', body }),
  uploadMyAvatar: (file: Blob, name = 'avatar') => {
    const form = new FormData()
    form.append('file', file, name)
    return $api<Envelope<User>>('/users/me/avatar', { method: 'PUT', body: form })
  },
  deleteMyAvatar: () => $api<Envelope<unknown>>('/users/me/avatar', { method: 'DELETE' }),
  changePassword: (body: ChangePasswordBody) => $api<Envelope<unknown>>('/users/me/password', { method: 'PUT', body }),
}
