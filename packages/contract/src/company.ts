/** Element of `GET /companies`. */
export interface Company {
  id: string
  name: string
  has_logo: boolean
  logo_updated_at: string | null
}

/** Body of `POST /companies` and `PATCH /companies/{id}`. */
export interface CompanyNameBody {
  name: string
}
