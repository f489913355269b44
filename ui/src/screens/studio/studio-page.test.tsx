import { act, fireEvent, render, screen } from "@testing-library/react";
import type { AppSettings, TransformResult } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { SAVED } from "../settings/test-fixture";
import { FakeNative } from "../../test-bridge";
import { StudioPage } from "./studio-page";

const result = (output: string): TransformResult => ({
  id: `r-${output}`,
  input_text: "in",
  output_text: output,
  mode: "polish",
  engine_used: "groq",
  style_used: "ide",
  timestamp: "2026-12-14T10:00:00Z",
  tokens_used: 12,
  humanize_report: null,
});

describe("Studio auto-run", () => {
  let native: FakeNative;
  let release: Array<(r: TransformResult) => void>;
  beforeEach(() => {
    vi.useFakeTimers();
    release = [];
    native = new FakeNative().install();
    native.answers.set("transform_text", () => new Promise((resolve) => release.push(resolve)));
    useAppStore.setState({
      settings: { ...SAVED } as AppSettings,
      inputText: "",
      outputText: "",
      humanizeReport: null,
      activeMode: "polish",
      isLoading: false,
      error: null,
      history: [],
    });
  });
  afterEach(() => {
    vi.useRealTimers();
    native.uninstall();
  });

  const type = (text: string) => fireEvent.change(screen.getByLabelText("Input"), { target: { value: text } });
  const transforms = () => native.commands("transform_text");

  it("runs once 1200 ms after the last change, never twice at a time, and again for a new mode", async () => {
    render(<StudioPage />);
    type("Helo");
    act(() => vi.advanceTimersByTime(800));
    type("Hello wrld");
    act(() => vi.advanceTimersByTime(1199));
    expect(transforms()).toEqual([]);
    act(() => vi.advanceTimersByTime(1));
    expect(transforms()).toEqual([{ payload: { inputText: "Hello wrld", mode: "polish" } }]);

    // Typing on while it runs: the timer that fires meanwhile is dropped, not retried.
    type("Hello world");
    act(() => vi.advanceTimersByTime(5000));
    expect(transforms()).toHaveLength(1);
    await act(async () => release[0]!(result("Hello, world.")));
    expect(screen.getByText("Hello, world.")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(5000));
    expect(transforms()).toHaveLength(1);

    act(() => useAppStore.getState().setActiveMode("formalize"));
    act(() => vi.advanceTimersByTime(1200));
    expect(transforms().at(-1)).toEqual({ payload: { inputText: "Hello world", mode: "formalize" } });
  });

  it("leaving the screen cancels a pending run; blank input never runs", () => {
    const view = render(<StudioPage />);
    type("   ");
    act(() => vi.advanceTimersByTime(2000));
    type("Draft");
    view.unmount();
    act(() => vi.advanceTimersByTime(2000));
    expect(transforms()).toEqual([]);
  });

  it("swap exchanges input and result and switches the dictation language", async () => {
    native.answers.set("save_settings", async () => null);
    useAppStore.setState({ inputText: "ami bhalo", outputText: "I am well" });
    render(<StudioPage />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Swap languages" })));
    expect(useAppStore.getState()).toMatchObject({ inputText: "I am well", outputText: "ami bhalo" });
    expect(native.commands("save_settings")[0]).toMatchObject({ settings: { voice_primary_language: "english" } });
  });
});
