// Work that can wait runs once the page is idle (or after `timeoutMs` at the latest), so that
// it does not lengthen the task that draws what the user came to see. WebKit has no
// requestIdleCallback: a short timer stands in. Returns the function that cancels it.
export function whenIdle(run: () => void, timeoutMs = 2000): () => void {
  if (typeof window.requestIdleCallback === "function") {
    const id = window.requestIdleCallback(run, { timeout: timeoutMs });
    return () => window.cancelIdleCallback(id);
  }
  const id = window.setTimeout(run, Math.min(timeoutMs, 200));
  return () => window.clearTimeout(id);
}
