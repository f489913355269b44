// The one fake of the program's bridge for UI tests: records every command, answers from
// per-command scripts (then from a fallback), and delivers events to the page's listeners.
import { act } from "@testing-library/react";
import { vi } from "vitest";
import { SHIM_GLOBAL } from "./bridge/protocol";

type Handler = (payload: unknown) => void;
type Args = Record<string, unknown>;

export class FakeNative {
  calls: Array<[string, Args]> = [];
  listeners = new Map<string, Set<Handler>>();
  answers = new Map<string, (args: Args) => Promise<unknown>>();
  invoke = vi.fn(async (cmd: string, args?: Args) => {
    this.calls.push([cmd, args ?? {}]);
    const answer = this.answers.get(cmd);
    return answer ? answer(args ?? {}) : this.fallback(cmd, args);
  });

  constructor(private readonly fallback: (cmd: string, args?: Args) => unknown = () => null) {}

  install(): this {
    (window as unknown as Record<string, unknown>)[SHIM_GLOBAL] = {
      invoke: this.invoke,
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
    removeBridge();
  }

  emit(event: string, payload: unknown) {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler(payload);
  }

  commands(name: string) {
    return this.calls.filter(([cmd]) => cmd === name).map(([, args]) => args);
  }
}

// The fake installed with one answer for every command; its events are sent inside act().
export function installBridge(answer: (cmd: string, args?: unknown) => unknown = () => null) {
  const fake = new FakeNative((cmd, args) => answer(cmd, args)).install();
  const emit = (event: string, payload: unknown) => act(() => fake.emit(event, payload));
  const calls = (cmd: string) => fake.invoke.mock.calls.filter((c) => c[0] === cmd).map((c) => c[1]);
  return { invoke: fake.invoke, emit, calls };
}

export function removeBridge() {
  delete (window as unknown as Record<string, unknown>)[SHIM_GLOBAL];
}

export const speechResult = (sessionId: number, ...segments: Array<[string, boolean]>) => ({
  sessionId,
  kind: "result",
  segments: segments.map(([transcript, isFinal]) => ({ transcript, isFinal })),
  error: null,
  fatal: null,
});
