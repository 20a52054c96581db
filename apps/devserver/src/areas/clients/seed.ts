import { DEMO_COMPANY, MS, SECOND_COMPANY, type Demo } from '../../demo.ts'
import { sid } from '../../lib/ids.ts'
import type { ClientRec, ClientsState, ContactRec, OnboardingTaskRec } from './state.ts'

export function seed({ ids, iso }: Demo): Partial<ClientsState> {
  const { brightforge: bf, harbor: hl, user: uid, client: cid } = ids
  const client = (company: string, key: string, name: string, extra: Partial<ClientRec> = {}): ClientRec => ({
    id: cid(key),
    company_id: company,
    name,
    legal_name: extra.legal_name ?? `${name} Ltd`,
    tax_id: '',
    email: `hello@${key}.example`,
    phone: '',
    notes: '',
    status: 'active',
    account_owner_id: uid('olivia'),
    owner_only: false,
    is_internal: false,
    ...extra,
  })
  const clients = [
    client(bf, 'bf-internal', DEMO_COMPANY, {
      is_internal: true,
      legal_name: 'Brightforge Digital Ltd',
      email: 'studio@brightforge.example',
    }),
    client(bf, 'acme', 'Acme Outdoor', {
      phone: '+44 20 7946 0101',
      notes: 'Retail and outdoor gear. Peak season October to December.',
    }),
    client(bf, 'greenleaf', 'Greenleaf Clinics', { account_owner_id: uid('paula') }),
    client(bf, 'nordic', 'Nordic Freight', { owner_only: true, notes: 'Under NDA: owner only.' }),
    client(bf, 'solstice', 'Solstice Hotels', { status: 'prospect', account_owner_id: uid('paula') }),
    client(bf, 'lumen', 'Lumen Architects', {
      status: 'paused',
      account_owner_id: null,
      notes: 'Paused until their funding round closes.',
    }),
    client(bf, 'oldtown', 'Old Town Bakery', { status: 'archived', account_owner_id: null }),
    client(bf, 'vertex', 'Vertex Legal', { status: 'prospect', email: 'office@vertex.example' }),
    client(hl, 'hl-internal', SECOND_COMPANY, {
      is_internal: true,
      account_owner_id: uid('admin'),
      email: 'hello@harborlabs.example',
    }),
    client(hl, 'tidewater', 'Tidewater Marine', { account_owner_id: uid('admin') }),
  ]

  clients.forEach((c, i) => (c.created_at ??= iso((360 - i * 25) * MS.DAY)))

  const contact = (key: string, clientKey: string, name: string, role: string, email: string, phone = ''): ContactRec => ({
    id: sid(`contact:${key}`),
    client_id: cid(clientKey),
    name,
    role,
    email,
    phone,
  })
  const contacts = [
    contact('acme-jane', 'acme', 'Jane Porter', 'Head of e-commerce', 'jane.porter@acme.example', '+44 20 7946 0102'),
    contact('acme-tom', 'acme', 'Tom Reyes', 'IT manager', 'tom.reyes@acme.example'),
    contact('greenleaf-ines', 'greenleaf', 'Inés Duarte', 'Practice manager', '', '+351 21 000 0000'),
    contact('solstice-mark', 'solstice', 'Mark Chen', 'Operations director', 'mark.chen@solstice.example'),
  ]

  const task = (clientKey: string, n: number, title: string, doneBy: string | null = null): OnboardingTaskRec => ({
    id: sid(`onboarding:${clientKey}:${n}`),
    client_id: cid(clientKey),
    title,
    done: doneBy !== null,
    done_by_id: doneBy ? uid(doneBy) : null,
  })
  const onboarding_tasks = [
    task('solstice', 1, 'Contract signed', 'paula'),
    task('solstice', 2, 'Deposit received', 'olivia'),
    task('solstice', 3, 'Access to existing systems handed over'),
    task('solstice', 4, 'Kickoff meeting held'),
    task('greenleaf', 1, 'Data processing agreement signed', 'paula'),
    task('greenleaf', 2, 'Hosting account transferred'),
  ]

  return { clients, contacts, onboarding_tasks }
}
