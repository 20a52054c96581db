// Menus never grow past the viewport: a long name truncates and keeps its full text as a tooltip.
export const MENU_CONTENT =
  'z-50 min-w-56 max-w-[min(20rem,calc(100vw-1rem))] overflow-hidden rounded-lg border bg-popover p-1 text-popover-foreground shadow-lg'
export const MENU_ITEM =
  'relative flex h-8 cursor-default select-none items-center gap-2 rounded-md px-2 text-sm outline-none data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground data-[disabled]:pointer-events-none data-[disabled]:opacity-50'
export const MENU_LABEL = 'px-2 py-1.5 text-xs font-medium text-muted-foreground'
export const MENU_SEPARATOR = 'my-1 h-px bg-border'
