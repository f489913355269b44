import type { AppSettings, TransformResult } from "../lib/records";
import { createAppStore, type StoreDeps } from "./app-store";

const result = (id: string, output: string, tokens = 10): TransformResult => ({
  id,
  input_text: "in",
  output_text: output,
  mode: "polish",
  engine_used: "groq",
  style_used: "ide",
  timestamp: "2026-12-14T10:00:00Z",
  tokens_used: tokens,
  humanize_report: null,
});

// Answers each command from a table; records the calls.
function storeWith(answers: Record<string, (args: unknown) => unknown>) {
  const calls: Array<[string, unknown]> = [];
  const deps: StoreDeps = {
    invoke: (async (cmd: string, args?: unknown) => {
      calls.push([cmd, args]);
      const answer = answers[cmd];
      if (!answer) throw `Command ${cmd} not found`;
      return answer(args);
    }) as StoreDeps["invoke"],
    now: () => Date.parse("2026-12-14T10:00:00Z"),
  };
  const store = createAppStore(deps);
  store.setState({ settings: { ui_language: "en" } as AppSettings });
  return { store, calls };
}

beforeEach(() => localStorage.clear());

describe("transform", () => {
  it("puts the result in front of the history (200 at most) and counts its tokens", async () => {
    const { store, calls } = storeWith({
      transform_text: () => result("new", "Better text", 42),
      report_token_usage: () => null,
    });
    const summary = { recent: [], count: 200, characters: 200, most_used: "polish" as const };
    store.setState({ history: Array.from({ length: 200 }, (_, i) => result(`old${i}`, "x")), historyLoaded: true, historySummary: summary, tokenUsed: 8 });
    store.getState().setInputText("  rough text ");
    store.getState().setActiveMode("formalize");
    await store.getState().runTransform();
    const state = store.getState();
    expect(calls[0]).toEqual(["transform_text", { payload: { inputText: "  rough text ", mode: "formalize" } }]);
    expect(state).toMatchObject({ outputText: "Better text", isLoading: false, error: null, tokenUsed: 50 });
    expect(state.history).toHaveLength(200);
    expect(state.history[0]!.id).toBe("new");
    // Home reads its summary again.
    expect(state.historySummary).toBeNull();
    expect(calls).toContainEqual(["report_token_usage", { tokens: 42 }]);
    expect(JSON.parse(localStorage.getItem("tovk_token_usage")!)).toMatchObject({ used: 50, month: "2026-12" });
  });

  it("leaves a history not read yet unread: History reads it whole when it opens", async () => {
    const { store } = storeWith({ transform_text: () => result("new", "Better text"), report_token_usage: () => null });
    store.getState().setInputText("text");
    await store.getState().runTransform();
    expect(store.getState()).toMatchObject({ history: [], historyLoaded: false, historySummary: null, historyVersion: 1 });
  });

  it("does nothing for blank input or while one runs", async () => {
    const { store, calls } = storeWith({ transform_text: () => new Promise(() => {}) });
    store.getState().setInputText("   ");
    await store.getState().runTransform();
    expect(calls).toHaveLength(0);
    store.getState().setInputText("text");
    void store.getState().runTransform();
    void store.getState().runTransform();
    expect(calls).toHaveLength(1);
  });

  it("shows the fixed message in the interface language, not the backend's text", async () => {
    const { store } = storeWith({ transform_text: () => Promise.reject("Invalid API key") });
    store.setState({ settings: { ui_language: "bn" } as AppSettings, outputText: "old" });
    store.getState().setInputText("text");
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    await store.getState().runTransform();
    expect(store.getState()).toMatchObject({
      error: "লেখাটি রূপান্তর করা যায়নি। ইন্টারনেট সংযোগ ও API কী পরীক্ষা করে আবার চেষ্টা করুন।",
      outputText: "",
      isLoading: false,
    });
    expect(log).toHaveBeenCalledWith("Could not transform text:", "Invalid API key");
  });

  it("stores polish for the prompt engineer", () => {
    const { store } = storeWith({});
    store.getState().setActiveMode("prompt_engineer");
    expect(store.getState().activeMode).toBe("polish");
  });

  it("the humanize pass replaces the result and report but leaves the history list alone", async () => {
    const report = { is_clean: true, remaining_issue_count: 0 } as TransformResult["humanize_report"];
    const { store, calls } = storeWith({
      transform_text: () => ({ ...result("h", "Human text", 5), humanize_report: report }),
      report_token_usage: () => null,
    });
    store.setState({ outputText: "Stiff text", inputText: "input", history: [] });
    await store.getState().humanizeOutput();
    expect(calls[0]).toEqual(["transform_text", { payload: { inputText: "Stiff text", mode: "humanize" } }]);
    expect(store.getState()).toMatchObject({ outputText: "Human text", humanizeReport: report, inputText: "input", history: [], tokenUsed: 5 });
  });

  it("a failed paste shows the paste message", async () => {
    const { store } = storeWith({ apply_transformation: () => Promise.reject("no target") });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await store.getState().applyToApp();
    expect(store.getState().error).toBeNull(); // nothing to paste: nothing sent
    store.setState({ outputText: "Result" });
    await store.getState().applyToApp();
    expect(store.getState().error).toBe("The result could not be inserted into the other app.");
  });
});

describe("history and tokens", () => {
  it("deletes every entry with the id only when the backend did", async () => {
    let fail = true;
    const { store } = storeWith({ delete_history_item: () => (fail ? Promise.reject("locked") : null) });
    store.setState({ history: [result("a", "1"), result("b", "2"), result("a", "3")] });
    await expect(store.getState().deleteHistoryItem("a")).rejects.toBe("locked");
    expect(store.getState().history).toHaveLength(3);
    fail = false;
    await store.getState().deleteHistoryItem("a");
    expect(store.getState().history.map((e) => e.id)).toEqual(["b"]);
  });

  it.each([0, -5])("adding %i tokens changes and sends nothing", (tokens) => {
    const { store, calls } = storeWith({});
    store.getState().addTokenUsage(tokens);
    expect(store.getState().tokenUsed).toBe(0);
    expect(calls).toHaveLength(0);
  });
});
