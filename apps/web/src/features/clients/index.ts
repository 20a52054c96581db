// The clients area's public face: other areas, pages and the app import only what is listed here.
export { clientKeys, useClientList } from './queries'
