import { useLayoutEffect, useState } from "react";
import { caretPopupPosition, type ListPlace, type PhoneticSuggestionState } from "../lib/phonetic/phonetic";

type Field = HTMLInputElement | HTMLTextAreaElement;

// The candidates for the word before a field's caret, drawn above everything under the
// caret. Pressing the mouse on it never takes the focus from the field.
export function PhoneticSuggestionList({
  field,
  state,
  activeIndex,
  onChoose,
}: {
  field: Field | null;
  state: PhoneticSuggestionState;
  activeIndex: number;
  onChoose: (index: number) => void;
}) {
  const [place, setPlace] = useState<ListPlace | null>(null);
  const count = state.suggestions.length;

  useLayoutEffect(() => {
    if (!field) return;
    const update = () => setPlace(caretPopupPosition(field, count));
    update();
    field.addEventListener("scroll", update);
    window.addEventListener("resize", update);
    document.addEventListener("scroll", update, true);
    return () => {
      field.removeEventListener("scroll", update);
      window.removeEventListener("resize", update);
      document.removeEventListener("scroll", update, true);
    };
  }, [field, state.word, state.end, count]);

  if (!place) return null;
  const active = state.suggestions[activeIndex] ?? state.suggestions[0];
  return (
    <div
      role="listbox"
      aria-label="Bangla phonetic suggestions"
      onMouseDown={(e) => e.preventDefault()}
      style={{
        position: "fixed",
        left: place.left,
        top: place.top,
        width: place.width,
        maxHeight: place.maxHeight,
        zIndex: 10000,
      }}
      className="flex flex-col overflow-hidden rounded-xl border border-border-subtle bg-surface-elevated text-text-main shadow-xl"
    >
      <div className="flex shrink-0 items-center gap-2 border-b border-border-hairline px-3 py-1.5 text-xs text-text-subtle">
        <span className="font-mono">{state.word}</span>
        <span aria-hidden="true">→</span>
        <span lang="bn" className="font-bangla text-sm text-text-main">
          {active}
        </span>
        <span className="ml-auto">Quorvane Nuvak</span>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-1">
        {state.suggestions.map((text, index) => (
          <div
            key={`${index}-${text}`}
            role="option"
            aria-selected={index === activeIndex}
            onClick={() => onChoose(index)}
            className={
              "flex cursor-pointer items-center gap-3 rounded-lg px-3 py-1.5 " +
              (index === activeIndex ? "bg-brand-soft text-brand" : "hover:bg-surface-highlight")
            }
          >
            <span className="w-4 font-mono text-xs text-text-subtle">{index + 1}</span>
            <span lang="bn" className="font-bangla text-base">
              {text}
            </span>
          </div>
        ))}
      </div>
      <div className="flex shrink-0 gap-4 border-t border-border-hairline px-3 py-1 text-[11px] text-text-subtle">
        <span>
          <kbd>Space</kbd>/<kbd>Enter</kbd> select
        </span>
        <span>
          <kbd>Tab</kbd> keep English
        </span>
      </div>
    </div>
  );
}
