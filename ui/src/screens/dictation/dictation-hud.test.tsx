import { act, render, screen } from "@testing-library/react";
import { installBridge, removeBridge } from "../../test-bridge";
import { DictationHud } from "./dictation-hud";

class FakeRecorder {
  static isTypeSupported = () => true;
  state = "inactive";
  ondataavailable: ((event: { data: Blob }) => void) | null = null;
  onstop: (() => void) | null = null;
  start() {
    this.state = "recording";
  }
  stop() {
    this.state = "inactive";
    this.onstop?.();
  }
}

describe("dictation HUD", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const track = { stop: () => {} };
    Object.defineProperty(navigator, "mediaDevices", {
      configurable: true,
      value: { getUserMedia: async () => ({ active: true, getTracks: () => [track] }) },
    });
    vi.stubGlobal("MediaRecorder", FakeRecorder);
    vi.stubGlobal("AudioContext", undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    removeBridge();
  });

  it.each([
    ["bn", "০১:০৫", "ডিকটেশন চলছে"],
    ["en", "01:05", "Dictating"],
  ])("in %s shows the time as %s and draws icons, not glyphs", async (language, clock, status) => {
    const { emit } = installBridge((cmd) => (cmd === "get_settings" ? { ui_language: language } : null));
    const view = render(<DictationHud />);
    await act(async () => {});
    await emit("dictation-session-start", { sessionId: 1 });
    await act(async () => {});
    await act(async () => vi.advanceTimersByTime(65_000));
    expect(screen.getByText(status)).toBeInTheDocument();
    expect(view.container.querySelector('[data-slot="hud-time"]')).toHaveTextContent(clock);
    expect(view.container.textContent).not.toMatch(/[🎙❚■]/u);
    expect(view.container.querySelector('[data-icon="mic"]')).not.toBeNull();
  });
});
