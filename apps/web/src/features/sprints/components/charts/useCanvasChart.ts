// Draws a chart on a canvas once it is in the page, with the chart library loaded on first use, and keeps it in
// step with the data and the colour mode.
import { onBeforeUnmount, onMounted, ref, shallowRef, watch, type Ref } from 'vue'
import type { Chart, ChartConfiguration } from 'chart.js'
import { isDark } from '@/platform'
import { readChartTheme, type ChartTheme } from './chartTheme'

let library: Promise<typeof import('chart.js')> | null = null
function loadLibrary() {
  library ??= import('chart.js').then((m) => {
    m.Chart.register(
      m.LineController,
      m.BarController,
      m.LineElement,
      m.PointElement,
      m.BarElement,
      m.LinearScale,
      m.CategoryScale,
      m.Tooltip,
      m.Legend,
    )
    return m
  })
  return library
}

/** Options both chart kinds share: axes from 0 with whole ticks, tooltips for every series, legend for two or more. */
export function baseOptions(theme: ChartTheme, seriesCount: number) {
  const axis = { grid: { color: theme.grid }, ticks: { color: theme.label }, border: { color: theme.grid } }
  return {
    responsive: true,
    maintainAspectRatio: false,
    animation: false as const,
    interaction: { mode: 'index' as const, intersect: false },
    plugins: {
      legend: { display: seriesCount > 1, labels: { color: theme.label, boxWidth: 12, usePointStyle: true } },
      tooltip: {
        backgroundColor: theme.tooltip,
        titleColor: theme.tooltipText,
        bodyColor: theme.tooltipText,
        borderColor: theme.grid,
        borderWidth: 1,
      },
    },
    scales: {
      x: { ...axis, grid: { display: false } },
      y: { ...axis, beginAtZero: true, ticks: { color: theme.label, precision: 0 } },
    },
  }
}

export function useCanvasChart(canvas: Ref<HTMLCanvasElement | null>, config: (theme: ChartTheme) => ChartConfiguration) {
  const drawn = ref(false)
  const chart = shallowRef<Chart | null>(null)
  let gone = false

  async function draw() {
    const m = await loadLibrary()
    if (gone || !canvas.value) return
    chart.value?.destroy()
    chart.value = new m.Chart(canvas.value, config(readChartTheme()))
    drawn.value = true
  }

  function update() {
    const c = chart.value
    if (!c) return
    const next = config(readChartTheme())
    c.data = next.data
    c.options = next.options ?? {}
    c.update('none')
  }

  onMounted(() => void draw())
  onBeforeUnmount(() => {
    gone = true
    chart.value?.destroy()
    chart.value = null
  })
  // The class on the root changes before the colours are read.
  watch(isDark, () => requestAnimationFrame(update))
  return { drawn, update }
}
