// Figures of a bench's repeated runs.

export function stats(xs: number[]): { median: number; worst: number } {
  const s = [...xs].sort((a, b) => a - b)
  return { median: s[Math.floor(s.length / 2)]!, worst: s[s.length - 1]! }
}

/** "name: median 12.3 ms, worst 20.1 ms over 15 runs (goal ≤ 150 ms)" */
export function timingLine(name: string, xs: number[], goal: number): string {
  const { median, worst } = stats(xs)
  return `${name}: median ${median.toFixed(1)} ms, worst ${worst.toFixed(1)} ms over ${xs.length} runs (goal ≤ ${goal} ms)`
}
