/** Reply of `GET /instance`. The product name is given both at the top level and inside `data`. */
export interface Instance {
  product: 'quillbank'
  version: string
  needs_setup: boolean
}

export interface InstanceReply {
  product: 'quillbank'
  data: Instance
}

/** Body of `POST /setup`. */
export interface SetupBody {
  setup_token: string
  company_name: string
  full_name: string
  username: string
  email: string
  password: string
}

/** Reply `data` of `POST /setup`. */
export interface SetupResult {
  user_id: string
  company_id: string
}
