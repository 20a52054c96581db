// Cache keys of the work area: one key per endpoint and arguments.
export const workKeys = {
  /** `/me/work`, shared by Home and My work. */
  mine: () => 'my-work',
  homeOverdue: () => 'home-overdue',
  homeWeek: () => 'home-week',
  projectCounts: (projectId: string) => `home-project-counts-${projectId}`,
  upNextTargets: () => 'overview-up-next-targets',
}
