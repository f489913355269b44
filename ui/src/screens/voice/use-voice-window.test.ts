import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeNative, speechResult } from "../../test-bridge";
import { useVoiceWindow, type SpokenLanguage } from "./use-voice-window";

const result = speechResult;

describe("voice window", () => {
  let native: FakeNative;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "Date"] });
    native = new FakeNative().install();
  });
  afterEach(() => {
    vi.useRealTimers();
    native.uninstall();
  });

  const render = (spoken: SpokenLanguage = "bangla") =>
    renderHook(() => useVoiceWindow({ spoken, uiLanguage: "en", saveSpoken: () => {} }));

  const startSession = async (id = 7) => {
    await act(async () => native.emit("voice-session-start", { sessionId: id, targetLabel: "current app" }));
  };
  const frame = async () => {
    await act(async () => {
      vi.advanceTimersByTime(20);
    });
  };

  it("listens for the session, merges results once a frame and keeps text across cycles", async () => {
    const { result: hook } = render();
    await startSession();
    // The start alone: a stop sent beside it could end the browser it launches.
    expect(native.calls.slice(0, 1)).toEqual([["start_web_speech", { sessionId: 7, language: "bangla" }]]);
    expect(native.commands("stop_web_speech")).toEqual([]);
    expect(hook.current.voiceState).toBe("preparing");

    await act(async () => native.emit("web-speech-update", { sessionId: 7, kind: "listening" }));
    expect(hook.current.voiceState).toBe("listening");
    expect(hook.current.status).toBe("Listening in Bangla…");

    // Two results within one frame: only the newer is handled; another session's is ignored.
    await act(async () => {
      native.emit("web-speech-update", result(7, ["আমি", false]));
      native.emit("web-speech-update", result(7, ["আমি ভাত", true], ["খা", false]));
      native.emit("web-speech-update", result(99, ["other", true]));
    });
    expect(hook.current.preview.banglaText).toBe("");
    await frame();
    expect(hook.current.preview).toMatchObject({ finalText: "আমি ভাত", interimText: "খা", banglaText: "আমি ভাত খা", revision: 1 });

    await act(async () => native.emit("web-speech-update", { sessionId: 7, kind: "cycle-end" }));
    await act(async () => native.emit("web-speech-update", result(7, ["খাই", true])));
    await frame();
    expect(hook.current.preview.banglaText).toBe("আমি ভাত খাই");
  });

  it("translates after a quiet spell, drops stale answers and retries failures", async () => {
    let answer = 0;
    const pending: Array<(value: unknown) => void> = [];
    native.answers.set("translate_voice_preview", () => new Promise((resolve) => pending.push(resolve)));
    const { result: hook } = render();
    await startSession();
    await act(async () => native.emit("web-speech-update", result(7, ["আমি", true])));
    await frame();
    expect(hook.current.translationState).toBe("translating");
    await act(async () => vi.advanceTimersByTime(419));
    expect(native.commands("translate_voice_preview")).toEqual([]);
    await act(async () => vi.advanceTimersByTime(1));
    expect(native.commands("translate_voice_preview")).toEqual([{ text: "আমি", sourceLang: "bangla" }]);

    // The text changes before the answer: the old answer is dropped.
    await act(async () => native.emit("web-speech-update", result(7, ["আমি যাই", true])));
    await frame();
    await act(async () => pending[0]!("I"));
    expect(hook.current.preview.englishText).toBe("");
    await act(async () => vi.advanceTimersByTime(420));
    await act(async () => pending[1]!(`I go ${++answer}`));
    expect(hook.current.preview.englishText).toBe("I go 1");
    expect(hook.current.translationState).toBe("ready");

    // Three failures in a row end in the error text.
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    native.answers.set("translate_voice_preview", () => Promise.reject("service down"));
    await act(async () => native.emit("web-speech-update", result(7, ["আমি যাই না", true])));
    await frame();
    await act(async () => vi.advanceTimersByTime(420));
    await act(async () => vi.advanceTimersByTime(1500));
    await act(async () => vi.advanceTimersByTime(1500));
    expect(native.commands("translate_voice_preview")).toHaveLength(5);
    expect(hook.current.translationState).toBe("error");
    expect(hook.current.translationError).toBe(
      "The English version could not be prepared. Keep the Bangla version or try again.",
    );
    error.mockRestore();
  });

  it("refuses a choice it cannot make yet and commits the one it can", async () => {
    native.answers.set("translate_voice_preview", () => new Promise(() => {}));
    const { result: hook } = render();
    await startSession();
    act(() => hook.current.usePanel("bangla"));
    expect(hook.current.notice).toBe("Start speaking before choosing a version.");
    expect(hook.current.voiceState).toBe("paused");

    await startSession(8);
    await act(async () => native.emit("web-speech-update", result(8, [" বাড়ি ", true])));
    await frame();
    act(() => hook.current.usePanel("english"));
    expect(hook.current.notice).toBe("English is still catching up. Wait for the green Ready status or choose Bangla.");
    expect(native.commands("stop_web_speech").at(-1)).toEqual({ sessionId: 8 });

    act(() => hook.current.usePanel("bangla"));
    expect(native.commands("commit_voice_text")).toEqual([{ sessionId: 8, text: "বাড়ি", language: "bangla" }]);
    expect(hook.current.status).toBe("Using the Bangla version...");
    expect(hook.current.voiceState).toBe("committing");
  });

  it("reports recognition failures and restarts a browser that went away on resume", async () => {
    native.answers.set("start_web_speech", () => Promise.reject("no browser"));
    const { result: hook } = render("english");
    await startSession();
    expect(hook.current.voiceState).toBe("error");
    expect(hook.current.status).toBe("Could not start the voice browser. Install Chrome or Edge and try again.");

    native.answers.set("start_web_speech", () => Promise.resolve("chrome"));
    act(() => hook.current.togglePause());
    expect(native.commands("start_web_speech")).toHaveLength(2);
    await act(async () => native.emit("web-speech-update", { sessionId: 7, kind: "error", error: "audio-capture", fatal: true }));
    expect(hook.current.recognitionError).toBe("Microphone not found or not accessible.");

    await act(async () => native.emit("web-speech-update", { sessionId: 7, kind: "bye" }));
    expect(hook.current.voiceState).toBe("paused");
    expect(hook.current.status).toBe("Voice browser closed. Press Space to reopen.");
    act(() => hook.current.togglePause());
    expect(native.commands("start_web_speech").at(-1)).toEqual({ sessionId: 7, language: "english" });
  });

  it("keeps the session's text when Space reopens a browser that went away", async () => {
    native.answers.set("translate_voice_preview", () => new Promise(() => {}));
    const { result: hook } = render();
    await startSession();
    const reopen = async (id = 7) => {
      act(() => hook.current.togglePause());
      expect(native.commands("start_web_speech").at(-1)).toEqual({ sessionId: id, language: "bangla" });
    };
    const hear = async (...segments: Array<[string, boolean]>) => {
      await act(async () => native.emit("web-speech-update", result(7, ...segments)));
      await frame();
    };

    // The browser's goodbye, with a guess still open: what was shown is kept.
    await hear(["আমি তোমাকে", true], ["ভালো", false]);
    await act(async () => native.emit("web-speech-update", { sessionId: 7, kind: "bye" }));
    await reopen();
    await hear(["তৃতীয়", false]);
    expect(hook.current.preview.banglaText).toBe("আমি তোমাকে ভালো তৃতীয়");
    await hear(["তৃতীয়", true]);
    expect(hook.current.preview).toMatchObject({ finalText: "আমি তোমাকে ভালো তৃতীয়", interimText: "" });

    // E before the translation is ready stops the browser; so does a failed commit.
    act(() => hook.current.usePanel("english"));
    expect(hook.current.voiceState).toBe("paused");
    await reopen();
    await hear(["চার", true]);
    native.answers.set("commit_voice_text", () => Promise.reject("paste refused"));
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await act(async () => hook.current.usePanel("bangla"));
    expect(hook.current.voiceState).toBe("error");
    error.mockRestore();
    await reopen();
    await hear(["পাঁচ", true]);
    expect(hook.current.preview.banglaText).toBe("আমি তোমাকে ভালো তৃতীয় চার পাঁচ");

    // A new session still starts empty.
    await startSession(8);
    await act(async () => native.emit("web-speech-update", result(8, ["নতুন", true])));
    await frame();
    expect(hook.current.preview.banglaText).toBe("নতুন");
  });

  it("reads a browser that ends before it listens as a failed start", async () => {
    const { result: hook } = render();
    await startSession();
    await act(async () => native.emit("web-speech-update", { sessionId: 7, kind: "exited" }));
    expect(hook.current.voiceState).toBe("error");
    expect(hook.current.status).toBe(
      "The voice browser closed before it could listen. Check that Chrome or Edge starts, then press Space.",
    );
    // Space tries again; a browser that listened and then ended is only closed.
    act(() => hook.current.togglePause());
    expect(native.commands("start_web_speech")).toHaveLength(2);
    expect(hook.current.voiceState).toBe("preparing");
    await act(async () => native.emit("web-speech-update", { sessionId: 7, kind: "listening" }));
    await act(async () => native.emit("web-speech-update", { sessionId: 7, kind: "exited" }));
    expect(hook.current.voiceState).toBe("paused");
    expect(hook.current.status).toBe("Voice browser closed. Press Space to reopen.");
  });
});
