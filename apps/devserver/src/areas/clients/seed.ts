import { DEMO_COMPANY, SECOND_COMPANY, type Demo } from '../../demo.ts'
import type { ClientRec, ClientsState } from './state.ts'

export function seed({ ids }: Demo): Partial<ClientsState> {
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
    client(bf, 'bf-internal', DEMO_COMPANY, { is_internal: true, legal_name: 'Brightforge Digital Ltd', email: 'studio@brightforge.example' }),
    client(bf, 'acme', 'Acme Outdoor', { phone: '+44 20 7946 0101', notes: 'Retail and outdoor gear. Peak season October to December.' }),
    client(bf, 'greenleaf', 'Greenleaf Clinics', { account_owner_id: uid('paula') }),
    client(bf, 'nordic', 'Nordic Freight', { owner_only: true, notes: 'Under NDA: owner only.' }),
    client(bf, 'solstice', 'Solstice Hotels', { status: 'prospect', account_owner_id: uid('paula') }),
    client(hl, 'hl-internal', SECOND_COMPANY, { is_internal: true, account_owner_id: uid('admin'), email: 'hello@harborlabs.example' }),
    client(hl, 'tidewater', 'Tidewater Marine', { account_owner_id: uid('admin') }),
  ]

  return { clients }
}
