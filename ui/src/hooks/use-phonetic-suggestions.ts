// The in-app Bangla suggestion list of one text field: looked up for the Roman word before
// the caret after every edit, click and caret move, chosen with the keyboard or the mouse.
// The field gives its text and caret; a choice comes back through `onApply`.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent, type RefObject } from "react";
import {
  applyPhoneticChoice,
  isNonNavigationKey,
  phoneticStateAtCaret,
  rememberPhoneticChoice,
  type PhoneticSuggestionState,
} from "../lib/phonetic/phonetic";

type Field = HTMLInputElement | HTMLTextAreaElement;

export interface PhoneticSuggestionOptions {
  field: RefObject<Field | null>;
  // Off: no list is looked up or shown.
  enabled: boolean;
  // The field's new text with the chosen candidate and a blank, and the caret after them.
  onApply: (text: string, caret: number) => void;
  // Escape closes the list (and goes no further) instead of reaching the field's owner.
  closeOnEscape?: boolean;
}

const CHOICE_KEYS = ["1", "2", "3", "4", "5"];

export function usePhoneticSuggestions({ field, enabled, onApply, closeOnEscape = false }: PhoneticSuggestionOptions) {
  const [state, setState] = useState<PhoneticSuggestionState | null>(null);
  const [activeIndex, setActiveIndex] = useState(0);
  const lookups = useRef(0);
  const keptEnglish = useRef<string | null>(null);
  const text = useRef("");
  const stateRef = useRef<PhoneticSuggestionState | null>(null);
  const activeRef = useRef(0);
  const onApplyRef = useRef(onApply);
  onApplyRef.current = onApply;

  const show = useCallback((next: PhoneticSuggestionState | null, active: number) => {
    stateRef.current = next;
    activeRef.current = active;
    setState(next);
    setActiveIndex(active);
  }, []);

  const close = useCallback(() => show(null, 0), [show]);

  // Only the newest lookup counts; a word kept in English shows nothing until another word.
  const refresh = useCallback(
    (value: string, caret: number) => {
      text.current = value;
      const mine = ++lookups.current;
      if (!enabled) {
        close();
        return;
      }
      void phoneticStateAtCaret(value, caret).then((found) => {
        if (mine !== lookups.current) return;
        if (found && found.word === keptEnglish.current) {
          close();
          return;
        }
        keptEnglish.current = null;
        show(found ?? null, found?.preferredIndex ?? 0);
      });
    },
    [close, enabled, show],
  );

  useEffect(() => {
    if (!enabled) {
      lookups.current += 1;
      close();
    }
  }, [close, enabled]);

  const choose = useCallback(
    (index: number) => {
      const shown = stateRef.current;
      const candidate = shown?.suggestions[index];
      if (!shown || candidate === undefined) return;
      rememberPhoneticChoice(shown.word, index);
      const next = applyPhoneticChoice(text.current, shown, candidate, true);
      keptEnglish.current = null;
      lookups.current += 1;
      close();
      text.current = next.text;
      onApplyRef.current(next.text, next.caret);
      requestAnimationFrame(() => {
        const el = field.current;
        if (!el) return;
        el.focus({ preventScroll: true });
        el.setSelectionRange(next.caret, next.caret);
      });
    },
    [close, field],
  );

  // Handles the list's keys while it shows; whether the key was taken.
  const onKeyDown = useCallback(
    (event: KeyboardEvent<Field>): boolean => {
      const shown = stateRef.current;
      if (!shown) return false;
      const count = shown.suggestions.length;
      const composing = event.nativeEvent.isComposing;
      let taken = true;
      if (event.key === "ArrowDown") {
        show(shown, (activeRef.current + 1) % count);
      } else if (event.key === "ArrowUp") {
        show(shown, (activeRef.current - 1 + count) % count);
      } else if (event.key === "Tab") {
        keptEnglish.current = shown.word;
        close();
      } else if ((event.key === " " || event.key === "Enter") && !composing) {
        choose(activeRef.current);
      } else if (CHOICE_KEYS.includes(event.key) && Number(event.key) <= count) {
        choose(Number(event.key) - 1);
      } else if (event.key === "Escape" && closeOnEscape) {
        close();
      } else {
        taken = false;
      }
      if (taken) {
        event.preventDefault();
        event.stopPropagation();
      }
      return taken;
    },
    [choose, close, closeOnEscape, show],
  );

  // Caret moves by key refresh the list; other key-ups follow from the edit itself.
  const onKeyUp = useCallback(
    (event: KeyboardEvent<Field>) => {
      if (isNonNavigationKey(event.key)) return;
      const el = event.currentTarget;
      refresh(el.value, el.selectionStart ?? el.value.length);
    },
    [refresh],
  );

  const onClick = useCallback(() => {
    const el = field.current;
    if (el) refresh(el.value, el.selectionStart ?? el.value.length);
  }, [field, refresh]);

  return { state, activeIndex, refresh, choose, close, onKeyDown, onKeyUp, onClick };
}
