import { act, fireEvent, render, screen } from "@testing-library/react";
import type { AppSettings } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { SAVED } from "../settings/test-fixture";
import { FakeNative } from "../../test-bridge";
import { autoRunDelayMs, buildRows, capturePreview } from "./quick-actions-logic";
import { QuickActionsScreen } from "./quick-actions-screen";

const NINE = ["polish", "humanize", "formalize", "informalize", "expand", "contract", "explain", "translate_bn", "email_writer"];

describe("quick action rows", () => {
  it.each<[string, string[] | null, string[]]>([
    ["explain seventh: six rows, then explain", NINE, ["polish", "humanize", "formalize", "informalize", "expand", "contract", "explain"]],
    [
      "explain among the first six: six rows",
      ["explain", ...NINE.filter((m) => m !== "explain")],
      ["explain", "polish", "humanize", "formalize", "informalize", "expand"],
    ],
    [
      "unknown and repeated ids skipped, the rest filled in table order",
      ["email_writer", "chat", "email_writer", "contract"],
      ["email_writer", "contract", "polish", "humanize", "formalize", "informalize", "explain"],
    ],
    ["no order: the table's", null, ["polish", "humanize", "formalize", "informalize", "expand", "contract", "explain"]],
  ])("%s", (_name, order, ids) => {
    expect(buildRows(order).map((r) => r.id)).toEqual(ids);
  });

  it.each([
    [0, 500],
    [undefined, 500],
    [0.05, 100],
    [2, 2000],
  ])("a delay of %s waits %i ms", (delay, ms) => {
    expect(autoRunDelayMs(delay)).toBe(ms);
  });

  it("quotes the captured text, cut to 42 characters", () => {
    expect(capturePreview("a".repeat(50))).toBe(`"${"a".repeat(42)}..."`);
    expect(capturePreview("two\n\n  lines")).toBe('"two lines"');
  });
});

describe("quick actions screen", () => {
  let native: FakeNative;
  beforeEach(() => {
    vi.useFakeTimers();
    native = new FakeNative().install();
    native.answers.set("get_settings", async () => ({ ...SAVED, priority_order: NINE, auto_select_delay: 0.5 }));
    native.answers.set("get_captured_text", async () => "");
    useAppStore.setState({ settings: { ...SAVED, priority_order: NINE, auto_select_delay: 0.5 } as AppSettings });
  });
  afterEach(() => {
    vi.useRealTimers();
    native.uninstall();
  });

  const open = async () => {
    render(<QuickActionsScreen />);
    await act(async () => {});
  };
  // The menu is shown again after the writing shortcut captured `text`.
  const capture = async (text: string) => {
    native.answers.set("get_captured_text", async () => text);
    await act(async () => document.dispatchEvent(new Event("visibilitychange")));
  };
  const ran = () => native.commands("execute_contextual_mode");

  it("runs the first row after the delay, not while the pointer rests on the page", async () => {
    await open();
    await capture("Some selected text");
    expect(screen.getByText('"Some selected text"')).toBeInTheDocument();
    const page = screen.getByRole("main");
    fireEvent.mouseEnter(page);
    await act(async () => vi.advanceTimersByTime(3000));
    expect(ran()).toEqual([]);
    fireEvent.mouseLeave(page);
    await act(async () => vi.advanceTimersByTime(499));
    expect(ran()).toEqual([]);
    await act(async () => vi.advanceTimersByTime(1));
    expect(ran()).toEqual([{ text: "Some selected text", mode: "polish" }]);
  });

  it("a hidden menu never runs by itself; shown, it runs after the delay", async () => {
    const visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    native.answers.set("get_captured_text", async () => "Captured for the result window");
    await open();
    await act(async () => vi.advanceTimersByTime(3000));
    expect(ran()).toEqual([]);
    visibility.mockReturnValue("visible");
    await act(async () => document.dispatchEvent(new Event("visibilitychange")));
    await act(async () => vi.advanceTimersByTime(500));
    expect(ran()).toEqual([{ text: "Captured for the result window", mode: "polish" }]);
    visibility.mockRestore();
  });

  it("the arrow keys move the selection around the ends; away from row 0 nothing runs", async () => {
    await open();
    await capture("text");
    fireEvent.keyDown(window, { key: "ArrowUp" });
    expect(screen.getAllByRole("option").at(-1)).toHaveAttribute("aria-selected", "true");
    fireEvent.keyDown(window, { key: "ArrowDown" });
    fireEvent.keyDown(window, { key: "ArrowDown" });
    await act(async () => vi.advanceTimersByTime(2000));
    expect(ran()).toEqual([]);
    fireEvent.keyDown(window, { key: "ArrowUp" });
    await act(async () => vi.advanceTimersByTime(500));
    expect(ran()).toHaveLength(1);
  });

  it("the capture marker counts as no text; Enter twice runs once; result rows use their command", async () => {
    native.answers.set("execute_contextual_mode_with_result", () => new Promise(() => {}));
    await open();
    await capture("__TOVK_EMPTY__");
    expect(screen.getByText("Reading selected text...")).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(2000));
    expect(ran()).toEqual([]);
    await capture("Hello there");
    fireEvent.keyDown(window, { key: "ArrowDown" });
    fireEvent.keyDown(window, { key: "Enter" });
    fireEvent.keyDown(window, { key: "Enter" });
    await act(async () => {});
    expect(native.commands("execute_contextual_mode_with_result")).toEqual([{ text: "Hello there", mode: "humanize" }]);
  });

  it("asks for the text three times before saying none was found", async () => {
    await open();
    native.calls.length = 0;
    fireEvent.keyDown(window, { key: "Enter" });
    await act(() => vi.advanceTimersByTimeAsync(139));
    expect(native.commands("get_captured_text")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(native.commands("get_captured_text")).toHaveLength(2);
    await act(() => vi.advanceTimersByTimeAsync(220));
    expect(native.commands("get_captured_text")).toHaveLength(3);
    expect(screen.getByText("No selected text was found. Select text and try again.")).toBeInTheDocument();
    expect(ran()).toEqual([]);
  });

  it("a failed action says so and can be tried again", async () => {
    native.answers.set("open_contextual_ask_ai", () => Promise.reject("no window"));
    vi.spyOn(console, "error").mockImplementation(() => {});
    await open();
    await capture("text");
    await act(async () => fireEvent.click(screen.getByRole("option", { name: "Ask AI" })));
    expect(screen.getByText("This action could not be completed. Check your connection and try again.")).toBeInTheDocument();
    await act(async () => fireEvent.click(screen.getByRole("option", { name: "Ask AI" })));
    expect(native.commands("open_contextual_ask_ai")).toHaveLength(2);
  });
});
