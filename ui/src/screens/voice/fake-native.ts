// A stand-in for the native side in tests: records every command, answers from a script
// and delivers events to the page's listeners.
import { SHIM_GLOBAL } from "../../bridge/protocol";

type Handler = (payload: unknown) => void;

export class FakeNative {
  calls: Array<[string, Record<string, unknown>]> = [];
  listeners = new Map<string, Set<Handler>>();
  answers = new Map<string, (args: Record<string, unknown>) => Promise<unknown>>();

  install(): this {
    (window as unknown as Record<string, unknown>)[SHIM_GLOBAL] = {
      invoke: (cmd: string, args: Record<string, unknown> = {}) => {
        this.calls.push([cmd, args]);
        const answer = this.answers.get(cmd);
        return answer ? answer(args) : Promise.resolve(null);
      },
      listen: (event: string, handler: Handler) => {
        const set = this.listeners.get(event) ?? new Set<Handler>();
        set.add(handler);
        this.listeners.set(event, set);
        return () => set.delete(handler);
      },
      dispatch: () => {},
    };
    return this;
  }

  uninstall() {
    delete (window as unknown as Record<string, unknown>)[SHIM_GLOBAL];
  }

  emit(event: string, payload: unknown) {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler(payload);
  }

  commands(name: string) {
    return this.calls.filter(([cmd]) => cmd === name).map(([, args]) => args);
  }
}

export const speechResult = (sessionId: number, ...segments: Array<[string, boolean]>) => ({
  sessionId,
  kind: "result",
  segments: segments.map(([transcript, isFinal]) => ({ transcript, isFinal })),
  error: null,
  fatal: null,
});
