// Figures for the benches: the nearest-rank percentile and the one line each measure prints.

/** The p-th percentile (nearest rank) of the samples. */
export function percentile(xs: number[], p: number): number {
  const s = [...xs].sort((a, b) => a - b)
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil((p / 100) * s.length) - 1))]!
}

/** "<name>: median … ms, p95 … ms, n=…" */
export const medianP95Line = (name: string, xs: number[]) =>
  `${name}: median ${percentile(xs, 50).toFixed(1)} ms, p95 ${percentile(xs, 95).toFixed(1)} ms, n=${xs.length}`
