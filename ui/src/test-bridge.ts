// A fake of the program's bridge for component tests: records commands, answers them with
// `answer`, and lets the test send events.
import { act } from "@testing-library/react";
import { vi } from "vitest";
import { SHIM_GLOBAL } from "./bridge/protocol";

export function installBridge(answer: (cmd: string, args?: unknown) => unknown = () => null) {
  const handlers = new Map<string, Set<(p: unknown) => void>>();
  const invoke = vi.fn(async (cmd: string, args?: unknown) => answer(cmd, args));
  (window as unknown as Record<string, unknown>)[SHIM_GLOBAL] = {
    invoke,
    listen: (event: string, handler: (p: unknown) => void) => {
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event)!.add(handler);
      return () => handlers.get(event)!.delete(handler);
    },
  };
  const emit = (event: string, payload: unknown) =>
    act(() => handlers.get(event)?.forEach((h) => h(payload)));
  const calls = (cmd: string) => invoke.mock.calls.filter((c) => c[0] === cmd).map((c) => c[1]);
  return { invoke, emit, calls };
}

export function removeBridge() {
  delete (window as unknown as Record<string, unknown>)[SHIM_GLOBAL];
}
