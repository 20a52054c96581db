// The toast host loads after the first page; a toast sent before it is listening would be lost, so early
// senders wait for it.
let mounted: () => void = () => {}

export const toasterMounted = new Promise<void>((resolve) => {
  mounted = resolve
})

export const markToasterMounted = () => mounted()
