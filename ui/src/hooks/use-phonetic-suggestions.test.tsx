import { act, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeNative } from "../test-bridge";
import { resetPhoneticCacheForTests } from "../lib/phonetic/phonetic";
import { usePhoneticSuggestions } from "./use-phonetic-suggestions";

function Field() {
  const [value, setValue] = useState("");
  const field = useRef<HTMLTextAreaElement | null>(null);
  const phonetic = usePhoneticSuggestions({ field, enabled: true, onApply: setValue });
  return (
    <>
      <textarea
        ref={field}
        aria-label="field"
        value={value}
        onChange={(e) => {
          setValue(e.target.value);
          phonetic.refresh(e.target.value, e.target.value.length);
        }}
        onKeyDown={phonetic.onKeyDown}
      />
      {phonetic.state && <p data-testid="active">{phonetic.state.suggestions[phonetic.activeIndex]}</p>}
    </>
  );
}

describe("in-app suggestion list keys", () => {
  let native: FakeNative;
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame"] });
    native = new FakeNative().install();
    native.answers.set("get_bangla_phonetic_suggestions", async (args) => ({
      suggestions: [`${String(args.word)}-1`, `${String(args.word)}-2`],
      selected_index: 1,
    }));
    resetPhoneticCacheForTests();
  });
  afterEach(() => {
    vi.useRealTimers();
    native.uninstall();
  });

  const type = async (text: string) =>
    act(async () => {
      fireEvent.change(screen.getByLabelText("field"), { target: { value: text } });
    });

  it("moves with wrap-around, chooses with Enter, keeps a word in English with Tab", async () => {
    render(<Field />);
    const field = screen.getByLabelText("field") as HTMLTextAreaElement;
    await type("ami");
    expect(screen.getByTestId("active")).toHaveTextContent("ami-2"); // preselected
    fireEvent.keyDown(field, { key: "ArrowDown" });
    expect(screen.getByTestId("active")).toHaveTextContent("ami-1"); // wrapped
    fireEvent.keyDown(field, { key: "6" }); // no sixth candidate: not taken
    expect(screen.getByTestId("active")).toBeInTheDocument();
    await act(async () => {
      fireEvent.keyDown(field, { key: "Enter" });
    });
    expect(field.value).toBe("ami-1 ");
    expect(native.commands("remember_bangla_phonetic_selection")).toEqual([{ word: "ami", selectedIndex: 0 }]);

    await type("ami-1 tumi");
    fireEvent.keyDown(field, { key: "Tab" });
    expect(screen.queryByTestId("active")).toBeNull();
    await type("ami-1 tumi");
    expect(screen.queryByTestId("active")).toBeNull(); // the same word stays English
    await type("ami-1 tumik");
    expect(screen.getByTestId("active")).toHaveTextContent("tumik-2");
  });
});
