// The chart theme: colours from the page's custom properties, so charts follow the light and dark palettes.
export interface ChartTheme {
  palette: string[]
  grid: string
  label: string
  tooltip: string
  tooltipText: string
}

export function readChartTheme(root: Element = document.documentElement): ChartTheme {
  const css = getComputedStyle(root)
  const v = (name: string, fallback: string) => css.getPropertyValue(name).trim() || fallback
  return {
    palette: [1, 2, 3, 4, 5].map((i) => v(`--chart-${i}`, '#6366f1')),
    grid: v('--border', '#e4e4e7'),
    label: v('--muted-foreground', '#71717a'),
    tooltip: v('--popover', '#ffffff'),
    tooltipText: v('--popover-foreground', '#09090b'),
  }
}

export interface ChartSeries {
  name: string
  data: (number | null)[]
  /** Fixed colour, or a custom property's name (`--muted-foreground`); otherwise the palette's next one. */
  color?: string
  /** Drawn as dashes (6 on, 4 off). */
  dashed?: boolean
}

/** Each series' colour: its own, else the palette's in order. */
export function seriesColours(
  series: readonly ChartSeries[],
  theme: ChartTheme,
  root: Element = document.documentElement,
): string[] {
  return series.map((s, i) => {
    const own = s.color?.startsWith('--') ? getComputedStyle(root).getPropertyValue(s.color).trim() : s.color
    return own || theme.palette[i % theme.palette.length]
  })
}
