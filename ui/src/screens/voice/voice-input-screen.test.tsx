import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetPhoneticCacheForTests } from "../../lib/phonetic/phonetic";
import { FakeNative, speechResult } from "../../test-bridge";
import { VoiceInputScreen } from "./voice-input-screen";

describe("voice window screen", () => {
  let native: FakeNative;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
    native = new FakeNative().install();
    native.answers.set("get_settings", async () => ({ voice_primary_language: "bangla", ui_language: "bn" }));
    native.answers.set("translate_voice_preview", () => new Promise(() => {}));
    native.answers.set("get_bangla_phonetic_suggestions", async (args) =>
      args.word === "tumi" ? { suggestions: ["তুমি", "তুমী"], selected_index: 0 } : { suggestions: [], selected_index: 0 },
    );
    resetPhoneticCacheForTests();
  });
  afterEach(() => {
    vi.useRealTimers();
    native.uninstall();
  });

  it("shows the recognised text, keeps letters typed in it and answers the window keys", async () => {
    render(<VoiceInputScreen />);
    await act(async () => {});
    expect(screen.getByText("দ্বিভাষিক ভয়েস")).toBeInTheDocument();

    await act(async () => native.emit("voice-session-start", { sessionId: 3, targetLabel: "current app" }));
    await act(async () => native.emit("web-speech-update", { sessionId: 3, kind: "listening" }));
    await act(async () => native.emit("web-speech-update", speechResult(3, ["আমি", true], ["যাই", false])));
    await act(async () => {
      vi.advanceTimersToNextFrame();
    });
    const text = screen.getByTestId("spoken-text") as HTMLTextAreaElement;
    expect(text.value).toBe("আমি যাই");
    expect(screen.getByText("৭")).toBeInTheDocument(); // the length in Bangla digits

    // Letters typed into the text are text; Space on the window pauses.
    fireEvent.keyDown(text, { key: "b" });
    expect(native.commands("commit_voice_text")).toEqual([]);
    fireEvent.keyDown(window, { key: " " });
    expect(native.commands("set_web_speech_running")).toEqual([{ running: false }]);
    expect(screen.getByTestId("voice-footer")).toHaveTextContent("বিরতি · চালু করতে Space চাপুন");

    // Escape cancels, also from inside the text.
    fireEvent.keyDown(text, { key: "Escape" });
    expect(native.commands("cancel_voice_input")).toEqual([{ sessionId: 3 }]);
    expect(native.commands("stop_web_speech").at(-1)).toEqual({ sessionId: 3 });
  });

  it("answers a session's first key press even when WebKit calls it a repeat", async () => {
    render(<VoiceInputScreen />);
    await act(async () => native.emit("voice-session-start", { sessionId: 5, targetLabel: "current app" }));
    await act(async () => native.emit("web-speech-update", { sessionId: 5, kind: "listening" }));
    // A key held in this session repeats without acting again.
    fireEvent.keyDown(window, { key: " ", code: "Space" });
    fireEvent.keyDown(window, { key: " ", code: "Space", repeat: true });
    expect(native.commands("set_web_speech_running")).toEqual([{ running: false }]);
    fireEvent.keyUp(window, { key: " ", code: "Space" });
    fireEvent.keyDown(window, { key: " ", code: "Space" });
    expect(native.commands("set_web_speech_running")).toEqual([{ running: false }, { running: true }]);
    // Escape ends the session before its release is seen; the next session's first press of
    // it arrives marked as a repeat and still cancels.
    fireEvent.keyDown(window, { key: "Escape", code: "Escape" });
    expect(native.commands("cancel_voice_input")).toEqual([{ sessionId: 5 }]);
    await act(async () => native.emit("voice-session-start", { sessionId: 6, targetLabel: "current app" }));
    await act(async () => {});
    fireEvent.keyDown(window, { key: "Escape", code: "Escape", repeat: true });
    expect(native.commands("cancel_voice_input")).toEqual([{ sessionId: 5 }, { sessionId: 6 }]);
  });

  it("offers Bangla for a Roman word typed into the spoken text; Escape closes only the list", async () => {
    render(<VoiceInputScreen />);
    await act(async () => native.emit("voice-session-start", { sessionId: 4, targetLabel: "current app" }));
    await act(async () => native.emit("web-speech-update", speechResult(4, ["আমি", true])));
    await act(async () => {
      vi.advanceTimersToNextFrame();
    });
    const text = screen.getByTestId("spoken-text") as HTMLTextAreaElement;

    await act(async () => {
      fireEvent.change(text, { target: { value: "আমি tumi" } });
    });
    expect(screen.getByRole("listbox", { name: "Bangla phonetic suggestions" })).toBeInTheDocument();
    // The second candidate by its digit: the text takes it with a blank, the window's own
    // key for the translated version does not fire.
    await act(async () => {
      fireEvent.keyDown(text, { key: "2" });
    });
    expect(text.value).toBe("আমি তুমী ");
    expect(native.commands("remember_bangla_phonetic_selection")).toEqual([{ word: "tumi", selectedIndex: 1 }]);
    expect(screen.queryByRole("listbox")).toBeNull();

    await act(async () => {
      fireEvent.change(text, { target: { value: "আমি তুমী tumi" } });
    });
    expect(screen.getByRole("listbox")).toBeInTheDocument();
    fireEvent.keyDown(text, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(native.commands("cancel_voice_input")).toEqual([]);
    fireEvent.keyDown(text, { key: "Escape" });
    expect(native.commands("cancel_voice_input")).toEqual([{ sessionId: 4 }]);
    expect(native.commands("commit_voice_text")).toEqual([]);
  });
});
