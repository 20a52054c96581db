// Markdown as the server renders it, with the attachment markers the client relies on.
import MarkdownIt from 'markdown-it'

/** Addresses of uploaded attachments: `<gitea>/attachments/<id>`. */
export function attachmentId(url: string, giteaBase: string): string | null {
  const prefix = `${giteaBase}/attachments/`
  if (!url.startsWith(prefix)) return null
  const id = url.slice(prefix.length)
  return /^[A-Za-z0-9-]+$/.test(id) ? id : null
}

// Raw HTML passes through on purpose: the client must not trust the renderer, and its sanitiser is
// what the end-to-end suites check against hostile markup.
export function createRenderer(giteaBase: string): (text: string) => string {
  const md = new MarkdownIt({ html: true, linkify: true, breaks: true })
  const image = md.renderer.rules.image!
  md.renderer.rules.image = (tokens, idx, options, env, self) => {
    const token = tokens[idx]
    const id = attachmentId(token.attrGet('src') ?? '', giteaBase)
    if (id) token.attrSet('data-quillbank-attachment', id)
    return image(tokens, idx, options, env, self)
  }
  const linkOpen = md.renderer.rules.link_open ?? ((tokens, idx, options, _env, self) => self.renderToken(tokens, idx, options))
  md.renderer.rules.link_open = (tokens, idx, options, env, self) => {
    const token = tokens[idx]
    const href = token.attrGet('href') ?? ''
    const id = attachmentId(href, giteaBase)
    if (id) {
      token.attrSet('data-quillbank-open', id)
      token.attrSet('data-quillbank-href', href)
    }
    return linkOpen(tokens, idx, options, env, self)
  }
  return (text) =>
    md
      .render(text)
      .replace(
        /<li>\[( |x|X)\] /g,
        (_m, mark: string) => `<li class="task-list-item"><input type="checkbox" disabled${mark === ' ' ? '' : ' checked'}> `,
      )
}
