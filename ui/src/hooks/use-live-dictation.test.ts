import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeNative, speechResult } from "../test-bridge";
import { useLiveDictation } from "./use-live-dictation";

describe("live dictation", () => {
  let native: FakeNative;
  let field: HTMLTextAreaElement;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "requestAnimationFrame", "cancelAnimationFrame", "Date"] });
    vi.setSystemTime(1_000);
    native = new FakeNative().install();
    field = document.createElement("textarea");
    document.body.append(field);
  });
  afterEach(() => {
    vi.useRealTimers();
    native.uninstall();
    field.remove();
  });

  const frame = async () => {
    await act(async () => {
      vi.advanceTimersToNextFrame();
    });
  };

  function render(initial: string, caret: number, uiLanguage = "en") {
    field.value = initial;
    field.setSelectionRange(caret, caret);
    let value = initial;
    const inserted: Array<[string, number]> = [];
    const ref = { current: field };
    const hook = renderHook(() =>
      useLiveDictation({
        field: ref,
        value,
        onInsert: (next, at) => {
          value = next;
          inserted.push([next, at]);
        },
        uiLanguage,
        languageHint: "en",
      }),
    );
    return { hook, inserted };
  }

  it("writes each settled piece at the caret and previews the guess", async () => {
    const { hook, inserted } = render("Hello world", 5);
    act(() => hook.result.current.start());
    expect(native.commands("start_web_speech")).toEqual([{ sessionId: 1_000, language: "english" }]);
    await act(async () => native.emit("web-speech-update", { sessionId: 1_000, kind: "listening" }));
    expect(hook.result.current.isListening).toBe(true);

    await act(async () => {
      native.emit("web-speech-update", speechResult(1_000, ["there", false]));
    });
    await frame();
    hook.rerender();
    expect(hook.result.current.previewValue).toBe("Hellothere");

    await act(async () => {
      native.emit("web-speech-update", speechResult(1_000, ["there", true], ["my", false]));
    });
    await frame();
    await act(async () => {
      native.emit("web-speech-update", speechResult(1_000, ["there", true], ["my friend", true]));
    });
    await frame();
    expect(inserted).toEqual([
      ["Hello there world", 11],
      ["Hello there my friend world", 21],
    ]);
    // Another dictation's updates are not ours.
    await act(async () => native.emit("web-speech-update", speechResult(5, ["stray", true])));
    expect(inserted).toHaveLength(2);

    act(() => hook.result.current.stop());
    expect(native.commands("stop_web_speech")).toEqual([{ sessionId: 1_000 }]);
    expect(hook.result.current.isListening).toBe(false);
  });

  it("shows why it could not start or had to stop", async () => {
    native.answers.set("start_web_speech", () => Promise.reject("Chrome or Edge is required"));
    const { hook } = render("", 0, "bn");
    await act(async () => hook.result.current.start());
    expect(hook.result.current.error).toBe("ভয়েস ইনপুট চালু হয়নি। Chrome বা Edge ইনস্টল করে আবার চেষ্টা করুন।");
    expect(hook.result.current.isStarting).toBe(false);

    native.answers.delete("start_web_speech");
    vi.setSystemTime(2_000);
    await act(async () => hook.result.current.start());
    await act(async () =>
      native.emit("web-speech-update", { sessionId: 2_000, kind: "error", error: "not-allowed", fatal: true }),
    );
    expect(hook.result.current.error).toBe("ভয়েস ব্রাউজারে মাইক্রোফোনের অনুমতি দেওয়া হয়নি।");
    expect(hook.result.current.isListening).toBe(false);

    // A browser that ends before it listens is a failed start, not "Starting..." for ever.
    vi.setSystemTime(3_000);
    await act(async () => hook.result.current.start());
    expect(hook.result.current.isStarting).toBe(true);
    await act(async () => native.emit("web-speech-update", { sessionId: 3_000, kind: "exited" }));
    expect(hook.result.current.isStarting).toBe(false);
    expect(hook.result.current.error).toBe(
      "ভয়েস ব্রাউজার শোনা শুরুর আগেই বন্ধ হয়ে গেছে। Chrome বা Edge চালু হয় কি না দেখে আবার চেষ্টা করুন।",
    );
  });

  it("ends with the browser its hidden window stopped, keeping what was heard before", async () => {
    const { hook, inserted } = render("", 0);
    act(() => hook.result.current.start());
    await act(async () => native.emit("web-speech-update", speechResult(1_000, ["first", true])));
    // The window is hidden before the next frame: the program stops the browser and says so.
    await act(async () => native.emit("web-speech-update", { sessionId: 1_000, kind: "bye" }));
    expect(inserted).toEqual([["first", 5]]);
    expect(hook.result.current.isStarting).toBe(false);
    expect(hook.result.current.isListening).toBe(false);
    expect(hook.result.current.error).toBe("");
  });
});
