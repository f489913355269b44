// Injected by the host into its own pages before any page script runs. It turns the
// WebKit script-message handler "tovk" into `invoke` (a promise per command) and lets
// pages `listen` to the events the host dispatches.
import { decodeAnswer, SHIM_GLOBAL, type NativeShim } from "./protocol";

type MessageHandler = { postMessage(message: string): Promise<unknown> };

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
  }
}

export function createShim(target: Window): NativeShim {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();

  return Object.freeze({
    async invoke(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
      const handler = target.webkit?.messageHandlers?.tovk;
      if (!handler) throw "The native bridge is not available.";
      const raw = await handler.postMessage(JSON.stringify({ cmd, args }));
      const answer = decodeAnswer(raw);
      if (!answer.ok) throw answer.error;
      return answer.value;
    },
    listen(event: string, handler: (payload: unknown) => void): () => void {
      let set = listeners.get(event);
      if (!set) {
        set = new Set();
        listeners.set(event, set);
      }
      // Wrap so the same function can listen twice and each unlisten removes one.
      const entry = (payload: unknown) => handler(payload);
      set.add(entry);
      return () => {
        set.delete(entry);
      };
    },
    dispatch(event: string, payload: unknown): void {
      const set = listeners.get(event);
      if (!set) return;
      for (const handler of [...set]) {
        try {
          handler(payload);
        } catch (error) {
          // One broken listener must not keep the event from the others.
          console.error(`Listener of "${event}" failed:`, error);
        }
      }
    },
  });
}

export function installShim(target: Window): void {
  if (SHIM_GLOBAL in target) return;
  Object.defineProperty(target, SHIM_GLOBAL, {
    value: createShim(target),
    enumerable: false,
    configurable: false,
    writable: false,
  });
}
