// Markdown: rendering through the server, the composer and attachment viewing.
export { default as MarkdownBody } from './MarkdownBody.vue'
export { default as MarkdownComposer } from './MarkdownComposer.vue'
export { default as MediaViewer } from './MediaViewer.vue'
export { useRenderedMarkdown, cachedHtml, RENDER_MAX_BYTES } from './render'
export { sanitizeMarkdownHtml } from './sanitize'
export { markdownApi } from './api'
