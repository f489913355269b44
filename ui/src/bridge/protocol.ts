// The wire format between a page and the native host. The host answers every request
// with one JSON text: {"ok": value} on success or {"error": "text"} on failure.

export type BridgeRequest = { cmd: string; args: Record<string, unknown> };
export type BridgeAnswer = { ok: unknown } | { error: string };

// The object the shim puts on `window.__TOVK__`.
export interface NativeShim {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
  // Called by the host to deliver a backend event.
  dispatch(event: string, payload: unknown): void;
}

export const SHIM_GLOBAL = "__TOVK__";

// Reads the host's answer; anything malformed becomes an error text rather than a throw.
export function decodeAnswer(raw: unknown): { ok: true; value: unknown } | { ok: false; error: string } {
  if (typeof raw !== "string") return { ok: false, error: "The native side sent no answer." };
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return { ok: false, error: "The native side sent an unreadable answer." };
  }
  if (parsed !== null && typeof parsed === "object") {
    if ("error" in parsed) return { ok: false, error: String((parsed as { error: unknown }).error) };
    if ("ok" in parsed) return { ok: true, value: (parsed as { ok: unknown }).ok };
  }
  return { ok: false, error: "The native side sent an unreadable answer." };
}
