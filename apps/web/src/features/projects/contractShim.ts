// Until the contract's index lists the new records.
export type * from '../../../../../packages/contract/src/projects'
