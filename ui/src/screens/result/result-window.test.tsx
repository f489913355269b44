import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { installBridge as installFakeBridge, removeBridge } from "../../test-bridge";
import { ResultWindow } from "./result-window";

// A bridge whose first "get_result_payload" answers only when the test says so.
function installBridge() {
  let answerFirstLoad: (payload: unknown) => void = () => {};
  const firstLoad = new Promise((resolve) => (answerFirstLoad = resolve));
  const { emit } = installFakeBridge((cmd) => (cmd === "get_result_payload" ? firstLoad : null));
  return { emit, answerFirstLoad: (payload: unknown) => act(async () => answerFirstLoad(payload)) };
}

const result = (text: string) => ({ engine: "groq", input: "", mode: "polish", text });

afterEach(removeBridge);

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
