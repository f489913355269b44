import { describe, expect, it, vi } from "vitest";
import { caretListKey } from "./caret-suggestions";
import { InPlaceComposer, type ComposerServices, type ShownCandidates } from "./in-place-composer";
import type { PhoneticSuggestions } from "./phonetic";

// A small engine: its candidates per Roman word, the preselected one first unless given.
const ENGINE: Record<string, PhoneticSuggestions> = {
  a: { suggestions: ["আ", "া"], selected_index: 0 },
  am: { suggestions: ["আম", "আমি"], selected_index: 0 },
  ami: { suggestions: ["আমি", "আমী", "অমি"], selected_index: 0 },
  t: { suggestions: ["ত", "ট"], selected_index: 0 },
  to: { suggestions: ["তো", "টো"], selected_index: 0 },
  tom: { suggestions: ["তম", "টম"], selected_index: 0 },
  toma: { suggestions: ["তমা", "তোমা"], selected_index: 1 },
  tomak: { suggestions: ["তোমাক"], selected_index: 0 },
  tomake: { suggestions: ["তোমাকে", "টমাকে"], selected_index: 0 },
};

class FakeField {
  constructor(
    public text = "",
    public start = text.length,
    public end = start,
  ) {}
  read = () => ({ text: this.text, selectionStart: this.start, selectionEnd: this.end });
  write = (text: string, caret: number) => {
    this.text = text;
    this.start = this.end = caret;
  };
  // The field as a reader sees it, the caret drawn as "|".
  get view() {
    return this.text.slice(0, this.start) + "|" + this.text.slice(this.start);
  }
}

// `answer` delays or fails lookups; by default they answer from ENGINE at once.
function setup(field = new FakeField(), answer?: (word: string) => Promise<PhoneticSuggestions | undefined>) {
  const remembered: Array<[string, number]> = [];
  const shown: Array<ShownCandidates | null> = [];
  const services: ComposerServices = {
    lookup: answer ?? (async (word) => ENGINE[word] ?? { suggestions: [], selected_index: 0 }),
    remember: (word, index) => remembered.push([word, index]),
    stateAtCaret: async (text, caret) => {
      const m = /[A-Za-z0-9`]+$/.exec(text.slice(0, caret));
      const hit = m && ENGINE[m[0]];
      return hit
        ? { word: m[0], start: m.index, end: caret, suggestions: hit.suggestions, preferredIndex: hit.selected_index }
        : undefined;
    },
  };
  const composer = new InPlaceComposer(field, (s) => shown.push(s), services);
  // Presses keys one by one ("{Escape}" names a key) and says which the composer took.
  const press = (keys: string, mods: { ctrlKey?: boolean } = {}) =>
    (keys.match(/\{\w+\}|./gsu) ?? []).map((k) =>
      composer.keyDown({ key: k.startsWith("{") ? k.slice(1, -1) : k, ...mods }),
    );
  const settle = () => composer.settled();
  return { field, composer, press, settle, remembered, shown, last: () => shown.at(-1) ?? null };
}

describe("in-place composition", () => {
  it("keeps the preferred candidate of the whole word in the span and commits it on Space", async () => {
    const t = setup(new FakeField("x  y", 2));
    const seen: string[] = [];
    for (const letter of "ami") {
      expect(t.press(letter)).toEqual([true]);
      await t.settle();
      seen.push(t.field.view);
    }
    expect(seen).toEqual(["x আ| y", "x আম| y", "x আমি| y"]);
    expect(t.last()).toMatchObject({ word: "ami", start: 2, end: 5, activeIndex: 0, composing: true });
    t.press(" ");
    await t.settle();
    expect(t.field.view).toBe("x আমি | y");
    expect(t.remembered).toEqual([["ami", 0]]);
    expect(t.last()).toBeNull();
    expect(t.composer.composing).toBe(false);
  });

  it("loses no key when the engine answers late and out of order", async () => {
    const pending = new Map<string, (v: PhoneticSuggestions) => void>();
    const t = setup(new FakeField(), (word) => new Promise((resolve) => pending.set(word, resolve)));
    t.press("ami tomake.");
    expect(t.field.text).toBe("");
    for (const word of ["tomake", "ami", "am", "toma", "a", "t", "tomak", "to", "tom"]) pending.get(word)!(ENGINE[word]!);
    await t.settle();
    expect(t.field.view).toBe("আমি তোমাকে.|");
    expect(t.remembered).toEqual([
      ["ami", 0],
      ["tomake", 0],
    ]);
  });

  it.each([
    ["Escape puts the Roman word back", "ami{Escape}", "ami|", []],
    ["Tab does the same", "tom{Tab}", "tom|", []],
    ["Backspace looks up the shorter word", "ami{Backspace}", "আম|", []],
    ["Backspace on one letter removes the composition", "a{Backspace}", "|", []],
    ["a digit takes its candidate", "ami2", "আমী |", [["ami", 1]]],
    ["a digit without a candidate is typed after the preferred one", "ami5", "আমি5|", [["ami", 0]]],
    ["punctuation commits the preferred candidate", "toma,", "তোমা,|", [["toma", 1]]],
    ["Enter commits with a line break", "ami{Enter}", "আমি\n|", [["ami", 0]]],
    ["Shift+letters are part of the word", "Ami", "Ami|", []],
  ])("%s", async (_name, keys, view, remembered) => {
    const t = setup();
    t.press(keys);
    await t.settle();
    expect(t.field.view).toBe(view);
    expect(t.remembered).toEqual(remembered);
  });

  it("types the Roman word and the key as they are when the engine has nothing", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const t = setup(new FakeField(), async (word) => {
      if (word.startsWith("q")) throw new Error("engine down");
      return undefined;
    });
    t.press("qx,");
    await t.settle();
    expect(t.field.view).toBe("qx,|");
    expect(t.remembered).toEqual([]);
    expect(t.shown.every((s) => s === null)).toBe(true);
    vi.restoreAllMocks();
  });

  it("passes keys through without a composition and with Control", async () => {
    const t = setup();
    expect(t.press(" 1{Backspace}{Escape}")).toEqual([false, false, false, false]);
    expect(t.press("a", { ctrlKey: true })).toEqual([false]);
    t.press("am");
    expect(t.press("c", { ctrlKey: true })).toEqual([false]);
    expect(t.press("{Shift}")).toEqual([false]);
    await t.settle();
    expect(t.composer.composing).toBe(true);
  });

  it("replaces a selection with the composition", async () => {
    const t = setup(new FakeField("one two three", 4, 7));
    t.press("ami ");
    await t.settle();
    expect(t.field.view).toBe("one আমি | three");
  });

  it("a caret move ends the composition; a late answer then settles the span where it is", async () => {
    let release!: (v: PhoneticSuggestions) => void;
    const t = setup(new FakeField(), async (word) =>
      word === "ami" ? new Promise((resolve) => (release = resolve)) : ENGINE[word],
    );
    t.press("am");
    await t.settle();
    expect(t.field.view).toBe("আম|");
    t.press("i");
    expect(t.press("{Home}")).toEqual([false]); // the field moves the caret itself
    t.field.start = t.field.end = 0;
    release(ENGINE.ami!);
    await t.settle();
    expect(t.field.view).toBe("|আমি");
    expect(t.last()).toBeNull();
    t.press("t ");
    await t.settle();
    expect(t.field.view).toBe("ত |আমি");
  });

  it("drops the composition when the text under it was changed by other means", async () => {
    const t = setup();
    t.press("am");
    await t.settle();
    t.field.write("pasted", 6);
    t.press("i");
    await t.settle();
    expect(t.field.view).toBe("pasted|");
    expect(t.composer.composing).toBe(false);
  });

  it("a click on a row takes that candidate, in a composition and for a clicked word", async () => {
    const t = setup();
    t.press("ami");
    await t.settle();
    t.composer.pick(2);
    await t.settle();
    expect(t.field.view).toBe("অমি |");
    expect(t.remembered).toEqual([["ami", 2]]);

    t.field.write("tomake bolo", 6);
    await t.composer.lookupAtCaret();
    expect(t.last()).toMatchObject({ word: "tomake", start: 0, end: 6, composing: false });
    t.composer.pick(1);
    await t.settle();
    expect(t.field.view).toBe("টমাকে | bolo");
    expect(t.remembered.at(-1)).toEqual(["tomake", 1]);
  });
});

describe("caret list keys", () => {
  it.each([
    [{ key: "ArrowDown" }, 2, { kind: "move", index: 0 }],
    [{ key: "ArrowUp" }, 0, { kind: "move", index: 2 }],
    [{ key: "Tab" }, 1, { kind: "dismiss" }],
    [{ key: " " }, 1, { kind: "take", index: 1 }],
    [{ key: "Enter" }, 2, { kind: "take", index: 2 }],
    [{ key: "3" }, 0, { kind: "take", index: 2 }],
    [{ key: "4" }, 0, null],
    [{ key: "Enter", shiftKey: true }, 0, null],
    [{ key: "Enter", isComposing: true }, 0, null],
    [{ key: " ", ctrlKey: true }, 0, null],
    [{ key: "a" }, 0, null],
  ])("%j, active %i of three: %j", (input, active, action) => {
    expect(caretListKey(input, 3, active)).toEqual(action);
  });

  it("does nothing without candidates", () => {
    expect(caretListKey({ key: "ArrowDown" }, 0, 0)).toBeNull();
  });
});
