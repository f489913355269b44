import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SHIM_GLOBAL } from "../../bridge/protocol";
import { ResultWindow } from "./result-window";

// A bridge whose first "get_result_payload" answers only when the test says so.
function installBridge() {
  const handlers = new Map<string, Set<(p: unknown) => void>>();
  let answerFirstLoad: (payload: unknown) => void = () => {};
  const firstLoad = new Promise((resolve) => (answerFirstLoad = resolve));
  const invoke = vi.fn(async (cmd: string) => (cmd === "get_result_payload" ? firstLoad : null));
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
  return { emit, answerFirstLoad: (payload: unknown) => act(async () => answerFirstLoad(payload)) };
}

const result = (text: string) => ({ engine: "groq", input: "", mode: "polish", text });

afterEach(() => delete (window as unknown as Record<string, unknown>)[SHIM_GLOBAL]);

describe("result window", () => {
  it("keeps a result that arrives while its first load is still on its way", async () => {
    const bridge = installBridge();
    render(<ResultWindow />);
    bridge.emit("result-opened", null);
    bridge.emit("result-ready", result("Newer."));
    expect(await screen.findByText("Newer.")).toBeInTheDocument();
    await bridge.answerFirstLoad(result("Older."));
    expect(screen.getByText("Newer.")).toBeInTheDocument();
    expect(screen.queryByText("Older.")).toBeNull();
  });

  it("shows the first load's result when nothing newer came", async () => {
    const bridge = installBridge();
    render(<ResultWindow />);
    await bridge.answerFirstLoad(result("Only one."));
    expect(await screen.findByText("Only one.")).toBeInTheDocument();
  });
});
