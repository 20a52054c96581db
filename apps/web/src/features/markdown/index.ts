// Markdown: rendering through the server, the composer and attachment viewing.
export { default as MarkdownBody } from './components/MarkdownBody.vue'
export { default as MarkdownComposer } from './components/MarkdownComposer.vue'
export { default as MediaViewer } from './components/MediaViewer.vue'
export { useRenderedMarkdown, cachedHtml, RENDER_MAX_BYTES } from './render'
export { sanitizeMarkdown } from './sanitize'
