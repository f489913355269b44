import { act, render, screen, waitFor } from "@testing-library/react";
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

  it("asks for the translation on every opening of the same text, also when both events arrive together", async () => {
    const ask = { engine: "groq", input: "The launch moved to Monday.", mode: "explain", text: "" };
    const { emit, calls } = installFakeBridge((cmd) => {
      if (cmd === "get_result_payload") return ask;
      if (cmd === "translate_to_bangla") return "উৎক্ষেপণ সোমবারে সরেছে।";
      return null;
    });
    render(<ResultWindow />);
    expect(await screen.findByText("উৎক্ষেপণ সোমবারে সরেছে।")).toBeInTheDocument();
    await act(async () => {
      void emit("result-opened", null);
      void emit("result-ready", ask);
    });
    await waitFor(() => expect(calls("translate_to_bangla")).toHaveLength(2));
    expect(await screen.findByText("উৎক্ষেপণ সোমবারে সরেছে।")).toBeInTheDocument();
    expect(screen.queryByText("Translation unavailable")).toBeNull();
  });
});
