// Bangla typed in place: Roman letters go into a composition whose span in the field always
// holds the engine's preferred candidate for the whole word so far; Space, Enter, a digit or
// punctuation commits it, Escape or Tab puts the Roman word back.
//
// Keys arrive faster than the engine answers, so every step is queued and applied in order
// against the field as it then stands: a letter typed before the previous answer came is
// never lost, and a commit always uses the answer for the whole word.
import {
  lookupPhoneticWord,
  phoneticStateAtCaret,
  rememberPhoneticChoice,
  applyPhoneticChoice,
  type PhoneticSuggestions,
  type PhoneticSuggestionState,
} from "./phonetic";

export interface FieldSnapshot {
  text: string;
  selectionStart: number;
  selectionEnd: number;
}

// The text field the composer works on.
export interface ComposerField {
  read(): FieldSnapshot;
  // Replaces the whole text and puts the caret at `caret`.
  write(text: string, caret: number): void;
}

export interface ComposerServices {
  lookup(word: string): Promise<PhoneticSuggestions | undefined>;
  remember(word: string, index: number): void;
  stateAtCaret(text: string, caret: number): Promise<PhoneticSuggestionState | undefined>;
}

export const ENGINE_SERVICES: ComposerServices = {
  lookup: lookupPhoneticWord,
  remember: rememberPhoneticChoice,
  stateAtCaret: phoneticStateAtCaret,
};

// The candidates on show and which of them Space, Enter and a click would take.
export interface ShownCandidates extends PhoneticSuggestionState {
  activeIndex: number;
  // True while they belong to a composition; false for the word a click or caret move found.
  composing: boolean;
}

export interface KeyInput {
  key: string;
  ctrlKey?: boolean;
  altKey?: boolean;
  metaKey?: boolean;
  isComposing?: boolean;
}

const LETTER = /^[A-Za-z`]$/;
const DIGIT = /^[1-5]$/;
export const CARET_KEYS = ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"];

interface Composition {
  word: string;
  answer: Promise<PhoneticSuggestions | undefined>;
  // Raised by every change of the word; an answer for an older value is not applied.
  seq: number;
  // Where the span starts, once something is in the field.
  start: number | null;
  span: string;
  // False once the user ended it (caret moved, clicked, left the field, edited elsewhere):
  // a step still queued then settles the span without taking the caret back.
  live: boolean;
}

type Choice = { kind: "active" } | { kind: "index"; index: number; key: string };

export class InPlaceComposer {
  private current: Composition | null = null;
  private chain: Promise<void> = Promise.resolve();
  private caretLookups = 0;
  private shown: ShownCandidates | null = null;
  private disposed = false;

  constructor(
    private readonly field: ComposerField,
    private readonly onShow: (shown: ShownCandidates | null) => void,
    private readonly services: ComposerServices = ENGINE_SERVICES,
  ) {}

  get composing(): boolean {
    return this.current !== null;
  }

  // Resolves once every queued step has been applied (tests and callers that must wait).
  settled(): Promise<void> {
    return this.chain;
  }

  dispose(): void {
    this.disposed = true;
    this.end();
  }

  // Key-down in the field. True when the composer took the key (the caller then stops its
  // default action).
  keyDown(input: KeyInput): boolean {
    if (input.isComposing) return false;
    const { key } = input;
    const c = this.current;
    if (CARET_KEYS.includes(key)) {
      this.end();
      return false;
    }
    if (LETTER.test(key) && !input.ctrlKey && !input.altKey && !input.metaKey) {
      this.caretLookups++;
      if (!c) this.show(null); // the list of a clicked word gives way to the new word
      const comp = c ?? this.begin();
      this.setWord(comp, comp.word + key);
      return true;
    }
    if (!c) return false;
    if (key === "Escape" || key === "Tab") {
      this.current = null;
      c.seq++;
      this.enqueue(() => this.revert(c));
      return true;
    }
    if (key === "Backspace") {
      if (input.ctrlKey || input.altKey || input.metaKey) {
        this.end();
        return false;
      }
      const word = c.word.slice(0, -1);
      if (word === "") {
        this.current = null;
        c.seq++;
        this.enqueue(() => this.remove(c));
      } else {
        this.setWord(c, word);
      }
      return true;
    }
    if (input.ctrlKey || input.metaKey) return false;
    if (key === " " || key === "Enter") {
      this.commitLater(c, { kind: "active" }, key === " " ? " " : "\n");
      return true;
    }
    if (DIGIT.test(key)) {
      this.commitLater(c, { kind: "index", index: Number(key) - 1, key }, " ");
      return true;
    }
    if ([...key].length === 1) {
      this.commitLater(c, { kind: "active" }, key);
      return true;
    }
    return false;
  }

  // A click on a candidate of the list.
  pick(index: number): void {
    const c = this.current;
    if (c) {
      this.commitLater(c, { kind: "index", index, key: "" }, " ");
      return;
    }
    const shown = this.shown;
    const candidate = shown?.suggestions[index];
    if (!shown || candidate === undefined) return;
    this.enqueue(async () => {
      const f = this.field.read();
      if (f.text.slice(shown.start, shown.end) !== shown.word) return this.show(null);
      this.services.remember(shown.word, index);
      const next = applyPhoneticChoice(f.text, shown, candidate, true);
      this.field.write(next.text, next.caret);
      this.show(null);
    });
  }

  // The composition ends where it stands (caret moved, click, focus left, the text changed
  // by other means) and the list goes.
  end(): void {
    const c = this.current;
    this.current = null;
    if (c) c.live = false;
    this.caretLookups++;
    this.show(null);
  }

  // After a click or a caret move: the candidates for the Roman word before the caret.
  async lookupAtCaret(): Promise<void> {
    const ticket = ++this.caretLookups;
    await this.chain;
    if (this.current || ticket !== this.caretLookups) return;
    const f = this.field.read();
    if (f.selectionStart !== f.selectionEnd) return this.show(null);
    let state: PhoneticSuggestionState | undefined;
    try {
      state = await this.services.stateAtCaret(f.text, f.selectionStart);
    } catch (error) {
      console.error("Velto IME lookup failed:", error);
    }
    if (this.current || ticket !== this.caretLookups || this.disposed) return;
    this.show(state ? { ...state, activeIndex: state.preferredIndex, composing: false } : null);
  }

  private begin(): Composition {
    const comp: Composition = {
      word: "",
      answer: Promise.resolve(undefined),
      seq: 0,
      start: null,
      span: "",
      live: true,
    };
    this.current = comp;
    return comp;
  }

  private setWord(c: Composition, word: string): void {
    c.word = word;
    const seq = ++c.seq;
    const answer = this.services.lookup(word).catch((error: unknown) => {
      console.error("Velto IME lookup failed:", error);
      return undefined;
    });
    c.answer = answer;
    this.enqueue(async () => {
      const got = await answer;
      if (seq !== c.seq) return; // a newer word of this composition applies instead
      const suggestions = got?.suggestions ?? [];
      const preferred = Math.min(got?.selected_index ?? 0, Math.max(0, suggestions.length - 1));
      const text = suggestions.length > 0 ? suggestions[preferred]! : word;
      if (!this.replaceSpan(c, text, "")) return;
      if (c.live && c.start !== null && suggestions.length > 0) {
        this.show({
          word,
          start: c.start,
          end: c.start + c.span.length,
          suggestions,
          preferredIndex: preferred,
          activeIndex: preferred,
          composing: true,
        });
      } else {
        this.show(null);
      }
    });
  }

  private commitLater(c: Composition, choice: Choice, suffix: string): void {
    this.current = null;
    c.seq++;
    const { word, answer } = c;
    this.enqueue(async () => {
      const got = await answer;
      const suggestions = got?.suggestions ?? [];
      let text = word;
      let tail = suffix;
      if (suggestions.length > 0) {
        const preferred = Math.min(got!.selected_index, suggestions.length - 1);
        let index = preferred;
        if (choice.kind === "index") {
          if (suggestions[choice.index] !== undefined) index = choice.index;
          else if (choice.key !== "") tail = choice.key; // no such candidate: the digit is typed
          else return; // a click on a row that is gone
        }
        text = suggestions[index]!;
        this.services.remember(word, index);
      } else if (choice.kind === "index" && choice.key !== "") {
        tail = choice.key;
      }
      this.replaceSpan(c, text, tail, true);
      this.show(null);
    });
  }

  private async revert(c: Composition): Promise<void> {
    this.replaceSpan(c, c.word, "", true);
    this.show(null);
  }

  private async remove(c: Composition): Promise<void> {
    this.replaceSpan(c, "", "", true);
    this.show(null);
  }

  // Puts `text + tail` in place of the composition's span (at the caret when nothing is in
  // the field yet). False, and the composition ends, when the span is no longer there.
  private replaceSpan(c: Composition, text: string, tail: string, finish = false): boolean {
    if (this.disposed) return false;
    const f = this.field.read();
    let base = f.text;
    let start = c.start;
    let oldLength = c.span.length;
    if (start === null) {
      start = f.selectionStart;
      base = base.slice(0, f.selectionStart) + base.slice(f.selectionEnd);
      oldLength = 0;
    } else if (base.slice(start, start + oldLength) !== c.span) {
      c.live = false;
      if (this.current === c) this.current = null;
      this.show(null);
      return false;
    }
    const inserted = text + tail;
    const next = base.slice(0, start) + inserted + base.slice(start + oldLength);
    let caret = start + inserted.length;
    if (!c.live) {
      // The user moved on: the caret stays where they put it.
      const delta = inserted.length - oldLength;
      const at = f.selectionStart;
      caret = at >= start + oldLength ? at + delta : Math.min(at, next.length);
    }
    c.start = start;
    c.span = text;
    if (finish) c.live = false;
    this.field.write(next, caret);
    return true;
  }

  private enqueue(step: () => Promise<void> | void): void {
    this.chain = this.chain
      .then(step)
      .catch((error: unknown) => console.error("Velto IME update failed:", error));
  }

  private show(shown: ShownCandidates | null): void {
    if (this.disposed && shown) return;
    if (shown === null && this.shown === null) return;
    this.shown = shown;
    this.onShow(shown);
  }
}
