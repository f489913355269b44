import { describe, expect, it } from "vitest";
import {
  applyTranslation,
  emptyVoicePreview,
  insertAtCaret,
  joinTranscript,
  mergeOverlappingTranscript,
  pickVoiceText,
  settledAndGuess,
} from "./transcript";

describe("joinTranscript", () => {
  it.each([
    [["hello ,", "world"], "hello, world"],
    [["  আমি  ", "", "ভাত খাই ।"], "আমি ভাত খাই।"],
    [["a\n\nb", " c "], "a b c"],
    [["", "  "], ""],
  ])("%j gives %j", (parts, joined) => {
    expect(joinTranscript(parts)).toBe(joined);
  });
});

describe("mergeOverlappingTranscript", () => {
  it.each([
    ["I went to the market", "to the market and bought rice", "I went to the market and bought rice"],
    ["I went home", "I went home", "I went home"],
    ["I went home", "home", "I went home"],
    ["one two", "three", "one two three"],
    ["", "fresh", "fresh"],
    ["old", "  ", "old"],
    // Only whole words at the seam count.
    ["the cat", "cathedral", "the cat cathedral"],
  ])("%j + %j", (previous, next, merged) => {
    expect(mergeOverlappingTranscript(previous, next)).toBe(merged);
  });
});

describe("insertAtCaret", () => {
  it.each([
    // value, start, end, text -> value, caret
    ["hello", 5, 5, "world", "hello world", 11],
    ["(x", 1, 1, "word", "(word x", 5],
    ["hello world", 5, 5, ",", "hello, world", 6],
    ["a  b", 2, 2, "x", "a x b", 3],
    ["", 0, 0, "  first ", "first", 5],
    ["keep", 9, 2, "x", "keep x", 6], // clamped to the end
    ["abc", 1, 2, "   ", "abc", 1],
    ["ab", 0, 2, "new", "new", 3],
  ])("%j at %i-%i with %j", (value, start, end, text, out, caret) => {
    expect(insertAtCaret(value, start, end, text)).toEqual({ value: out, caret });
  });
});

describe("preview state", () => {
  const spoken = { ...emptyVoicePreview(), banglaText: "আমি", finalText: "আমি", revision: 2 };

  it("takes only a translation of the current revision", () => {
    expect(applyTranslation(spoken, " I ", 1)).toBe(spoken);
    expect(applyTranslation(spoken, "  ", 2)).toBe(spoken);
    expect(applyTranslation(spoken, " I ", 2)).toMatchObject({ englishText: "I", translatedRevision: 2 });
  });

  it("picks a panel only when it has text", () => {
    expect(pickVoiceText(emptyVoicePreview(), "bangla")).toEqual({ reason: "empty" });
    expect(pickVoiceText(emptyVoicePreview(), "english")).toEqual({ reason: "empty" });
    expect(pickVoiceText(spoken, "bangla")).toEqual({ text: "আমি" });
    expect(pickVoiceText(spoken, "english")).toEqual({ reason: "translation-pending" });
    const stale = { ...spoken, englishText: "I", translatedRevision: 1 };
    expect(pickVoiceText(stale, "english")).toEqual({ reason: "translation-pending" });
    expect(pickVoiceText(applyTranslation(spoken, "I ", 2), "english")).toEqual({ text: "I" });
  });

  it("splits segments into the settled text and the first guess", () => {
    expect(
      settledAndGuess([
        { transcript: " one ", isFinal: true },
        { transcript: "two", isFinal: false },
        { transcript: "three ", isFinal: true },
        { transcript: "four", isFinal: false },
      ]),
    ).toEqual({ settled: "one three", guess: "two" });
  });
});
