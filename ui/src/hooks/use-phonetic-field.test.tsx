import { act, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeNative } from "../test-bridge";
import { resetPhoneticCacheForTests } from "../lib/phonetic/phonetic";
import { useCaretSuggestions } from "./use-phonetic-field";

function Composer() {
  const [value, setValue] = useState("");
  const field = useRef<HTMLTextAreaElement | null>(null);
  const phonetic = useCaretSuggestions({ field, enabled: true, setText: setValue });
  return (
    <textarea
      ref={field}
      aria-label="composer"
      value={value}
      onChange={(e) => setValue(e.target.value)}
      onKeyDown={(e) => void phonetic.onKeyDown(e)}
      onKeyUp={phonetic.onKeyUp}
    />
  );
}

// The engine answers each word when the test says so, as a busy machine would.
describe("the home composer's words on a busy machine", () => {
  let native: FakeNative;
  let answers: Array<() => void>;
  beforeEach(() => {
    answers = [];
    native = new FakeNative().install();
    native.answers.set(
      "get_bangla_phonetic_suggestions",
      (args) =>
        new Promise((resolve) =>
          answers.push(() => resolve({ suggestions: [`<${String(args.word)}>`], selected_index: 0 })),
        ),
    );
    resetPhoneticCacheForTests();
  });
  afterEach(() => native.uninstall());

  // A key as a browser types it: the field takes the character unless the key-down was taken.
  const press = (field: HTMLTextAreaElement, key: string) => {
    const typed = fireEvent.keyDown(field, { key });
    if (typed && key.length === 1) {
      const caret = field.selectionStart;
      fireEvent.change(field, { target: { value: field.value.slice(0, caret) + key + field.value.slice(caret) } });
      field.setSelectionRange(caret + 1, caret + 1);
    }
    fireEvent.keyUp(field, { key });
  };
  const answerAll = () =>
    act(async () => {
      while (answers.length > 0) {
        answers.shift()!();
        await Promise.resolve();
        await new Promise((r) => setTimeout(r, 0));
      }
    });

  it("a Space before the word's list arrives still takes its Bangla, and later keys wait behind it", async () => {
    render(<Composer />);
    const field = screen.getByLabelText("composer") as HTMLTextAreaElement;
    field.focus();
    for (const key of "ami tu") press(field, key);
    expect(field.value).toBe("ami"); // the Space and what followed wait for "ami"'s list
    await answerAll();
    expect(field.value).toBe("<ami> tu");
    expect(field.selectionStart).toBe(field.value.length);
  });

  it("a list shown for an earlier part of the word is not taken for the whole word", async () => {
    render(<Composer />);
    const field = screen.getByLabelText("composer") as HTMLTextAreaElement;
    field.focus();
    press(field, "a");
    press(field, "m");
    await answerAll(); // the list for "am" shows
    press(field, "i"); // its lookup has not come back
    press(field, " ");
    await answerAll();
    expect(field.value).toBe("<ami> ");
  });
});
