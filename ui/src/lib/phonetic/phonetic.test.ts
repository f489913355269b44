import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installBridge as installFakeBridge, removeBridge } from "../../test-bridge";
import {
  PHONETIC_CACHE_LIMIT,
  applyPhoneticChoice,
  fetchPhoneticSuggestions,
  isNonNavigationKey,
  isPhoneticWord,
  phoneticStateAtCaret,
  placeList,
  rememberPhoneticChoice,
  resetPhoneticCacheForTests,
} from "./phonetic";

// A bridge whose commands the test answers.
function installBridge(answer: (cmd: string, args: Record<string, unknown>) => Promise<unknown>) {
  return installFakeBridge((cmd, args) => answer(cmd, args as Record<string, unknown>)).invoke;
}

beforeEach(() => resetPhoneticCacheForTests());
afterEach(() => {
  removeBridge();
  vi.restoreAllMocks();
});

describe("words and keys", () => {
  it.each([
    ["ami", true],
    ["Ami9`", true],
    ["", false],
    ["ami bhalo", false],
    ["ami,", false],
    ["আমি", false],
  ])("isPhoneticWord(%j) is %s", (word, expected) => {
    expect(isPhoneticWord(word)).toBe(expected);
  });

  it("treats only caret movers as navigation", () => {
    expect(["ArrowLeft", "ArrowRight", "Home", "End"].map(isNonNavigationKey)).toEqual([
      false,
      false,
      false,
      false,
    ]);
    expect(isNonNavigationKey("a")).toBe(true);
  });
});

describe("lookups", () => {
  it("shares one call per word, caches answers and not failures", async () => {
    let fail = true;
    const invoke = installBridge(async (_cmd, args) => {
      if (fail) throw "engine down";
      return { suggestions: [`<${String(args.word)}>`], selected_index: 0 };
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(await fetchPhoneticSuggestions("ami")).toEqual({ suggestions: [], selected_index: 0 });
    fail = false;
    const [a, b] = await Promise.all([fetchPhoneticSuggestions("ami"), fetchPhoneticSuggestions("ami")]);
    expect(a).toEqual(b);
    expect(invoke).toHaveBeenCalledTimes(2);
    await fetchPhoneticSuggestions("ami");
    expect(invoke).toHaveBeenCalledTimes(2);
    expect(await fetchPhoneticSuggestions("a b")).toEqual({ suggestions: [], selected_index: 0 });
    expect(invoke).toHaveBeenCalledTimes(2);
  });

  it("empties the cache when it is full and forgets a remembered word", async () => {
    const invoke = installBridge(async (cmd, args) =>
      cmd === "get_bangla_phonetic_suggestions"
        ? { suggestions: [String(args.word)], selected_index: 0 }
        : null,
    );
    for (let i = 0; i < PHONETIC_CACHE_LIMIT; i++) await fetchPhoneticSuggestions(`w${i}`);
    await fetchPhoneticSuggestions("fresh");
    await fetchPhoneticSuggestions("w0");
    expect(invoke).toHaveBeenCalledTimes(PHONETIC_CACHE_LIMIT + 2);
    rememberPhoneticChoice("fresh", 0);
    expect(invoke).toHaveBeenLastCalledWith("remember_bangla_phonetic_selection", {
      word: "fresh",
      selectedIndex: 0,
    });
    await fetchPhoneticSuggestions("fresh");
    expect(invoke).toHaveBeenCalledTimes(PHONETIC_CACHE_LIMIT + 4);
  });

  it("finds the word that ends at the caret", async () => {
    installBridge(async (_cmd, args) => ({
      suggestions: args.word === "ami" ? ["আমি", "আমী"] : [],
      selected_index: 7,
    }));
    expect(await phoneticStateAtCaret("ami,bhalo", 3)).toEqual({
      word: "ami",
      start: 0,
      end: 3,
      suggestions: ["আমি", "আমী"],
      preferredIndex: 1,
    });
    expect(await phoneticStateAtCaret("ami,bhalo", 4)).toBeUndefined();
    expect(await phoneticStateAtCaret("x ami", 99)).toMatchObject({ start: 2, end: 5 });
    expect(await phoneticStateAtCaret("bhalo", 5)).toBeUndefined();
  });
});

describe("placing and applying", () => {
  it("replaces the word and puts the caret after the space", () => {
    expect(applyPhoneticChoice("x ami y", { start: 2, end: 5 }, "আমি", true)).toEqual({
      text: "x আমি  y",
      caret: 6,
    });
    expect(applyPhoneticChoice("ami", { start: 0, end: 3 }, "আমি", false)).toEqual({
      text: "আমি",
      caret: 3,
    });
  });

  it.each([
    [200, 240],
    [500, 360],
    [300, 276],
  ])("a field %i wide gets a list %i wide", (field, width) => {
    expect(placeList({ left: 20, top: 20, lineHeight: 20 }, field, 3, { width: 1000, height: 800 }).width).toBe(width);
  });

  it("goes above the caret near the bottom and keeps 12 pixels inside the window", () => {
    const viewport = { width: 800, height: 400 };
    expect(placeList({ left: 20, top: 100, lineHeight: 20 }, 300, 2, viewport)).toMatchObject({ top: 128, maxHeight: 148 });
    expect(placeList({ left: 20, top: 350, lineHeight: 20 }, 300, 2, viewport).top).toBe(350 - 148 - 6);
    expect(placeList({ left: 790, top: 10, lineHeight: 20 }, 300, 2, viewport).left).toBe(800 - 276 - 12);
  });

  it.each([
    ["more room below", 60, { top: 88, maxHeight: 100 }],
    ["more room above", 130, { top: 12, maxHeight: 112 }],
  ])("fits on neither side: shortened on the side with %s, never over the line", (_name, caretTop, place) => {
    expect(placeList({ left: 20, top: caretTop, lineHeight: 20 }, 300, 9, { width: 800, height: 200 })).toMatchObject(place);
  });
});
