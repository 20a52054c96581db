// Cache keys of the frame's own background data.
export const frameKeys = {
  /** `/incidents?status=open`, counted for the sidebar badge. */
  openIncidents: () => 'open-incidents-count',
}
