// Bangla phonetic typing in the program's own text fields, in the two ways the screens use:
// composed in place (the Studio) and offered for the word before the caret (the home
// composer, Quick Ask). Both draw the same candidate list.
import { useCallback, useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { caretListKey } from "../lib/phonetic/caret-suggestions";
import { InPlaceComposer, type ComposerField, type ShownCandidates } from "../lib/phonetic/in-place-composer";
import {
  applyPhoneticChoice,
  phoneticStateAtCaret,
  rememberPhoneticChoice,
  romanWordBefore,
} from "../lib/phonetic/phonetic";
import { PhoneticSuggestionList } from "../components/phonetic-suggestion-list";

type Field = HTMLInputElement | HTMLTextAreaElement;

// Puts the text into the (controlled) field at once, caret included, and then into the
// screen's state, so that the next step reads what this one wrote.
function writeField(el: Field | null, text: string, caret: number, setText: (text: string) => void) {
  if (el) {
    el.value = text;
    el.setSelectionRange(caret, caret);
  }
  setText(text);
}

function CandidateList({
  field,
  shown,
  onChoose,
}: {
  field: Field | null;
  shown: ShownCandidates | null;
  onChoose: (index: number) => void;
}) {
  if (!shown || !field) return null;
  return <PhoneticSuggestionList field={field} state={shown} activeIndex={shown.activeIndex} onChoose={onChoose} />;
}

function keyInput(event: React.KeyboardEvent<Field>) {
  const { key, ctrlKey, altKey, metaKey, shiftKey } = event;
  return { key, ctrlKey, altKey, metaKey, shiftKey, isComposing: event.nativeEvent.isComposing };
}

// The field, whether its switch is on, and how the screen takes a new text.
interface PhoneticFieldOptions {
  field: RefObject<Field | null>;
  enabled: boolean;
  setText: (text: string) => void;
}

const CARET_MOVERS = ["ArrowLeft", "ArrowRight", "Home", "End"];

// The Studio's way: Roman keys become Bangla in the field as they are typed.
export function useInPlaceComposition({ field, enabled, setText }: PhoneticFieldOptions) {
  const [shown, setShown] = useState<ShownCandidates | null>(null);
  const setTextRef = useRef(setText);
  setTextRef.current = setText;
  const composer = useMemo(() => {
    const adapter: ComposerField = {
      read: () => {
        const el = field.current;
        const text = el?.value ?? "";
        return {
          text,
          selectionStart: el?.selectionStart ?? text.length,
          selectionEnd: el?.selectionEnd ?? text.length,
        };
      },
      write: (text, caret) => writeField(field.current, text, caret, setTextRef.current),
    };
    return new InPlaceComposer(adapter, setShown);
  }, [field]);

  useEffect(() => () => composer.dispose(), [composer]);
  // Turning the switch either way hides the candidates.
  useEffect(() => composer.end(), [composer, enabled]);

  const active = () => enabled && !field.current?.readOnly;
  return {
    shown,
    composer,
    onKeyDown(event: React.KeyboardEvent<Field>) {
      if (!active()) return;
      if (composer.keyDown(keyInput(event))) event.preventDefault();
    },
    onKeyUp(event: React.KeyboardEvent<Field>) {
      if (active() && CARET_MOVERS.includes(event.key)) void composer.lookupAtCaret();
    },
    onClick() {
      composer.end();
      if (active()) void composer.lookupAtCaret();
    },
    // A change the composer did not make (typing with the switch off, cut, paste) or the
    // focus leaving ends the composition.
    onOtherChange: () => composer.end(),
    onBlur: () => composer.end(),
    list: <CandidateList field={field.current} shown={shown} onChoose={(index) => composer.pick(index)} />,
  };
}

// A Space that ends a word whose list has not come back yet (a busy machine) waits for it,
// and the keys typed meanwhile wait behind it, so the word is never left in Roman letters
// and no later key lands inside it.
function useSpaceAfterLookup({
  field,
  enabledRef,
  dismissed,
  setText,
  refresh,
}: {
  field: RefObject<Field | null>;
  enabledRef: RefObject<boolean>;
  dismissed: RefObject<string | null>;
  setText: (text: string) => void;
  refresh: () => Promise<void>;
}) {
  const held = useRef<string[] | null>(null);
  const typeAtCaret = useCallback(
    (el: Field, key: string) => {
      const start = el.selectionStart ?? el.value.length;
      const end = el.selectionEnd ?? start;
      if (key === "Backspace") {
        if (start === end && start === 0) return;
        const from = start === end ? start - 1 : start;
        writeField(el, el.value.slice(0, from) + el.value.slice(end), from, setText);
        return;
      }
      writeField(el, el.value.slice(0, start) + key + el.value.slice(end), start + key.length, setText);
    },
    [setText],
  );
  const endWordAfterLookup = useCallback(async () => {
    const el = field.current;
    if (!el) return;
    const caret = el.selectionStart ?? el.value.length;
    const state = enabledRef.current ? await phoneticStateAtCaret(el.value, caret) : undefined;
    if (el !== field.current) return;
    const current = el.selectionStart === caret && el.selectionEnd === caret;
    if (state && current && state.word !== dismissed.current && el.value.slice(state.start, state.end) === state.word) {
      rememberPhoneticChoice(state.word, state.preferredIndex);
      const next = applyPhoneticChoice(el.value, state, state.suggestions[state.preferredIndex]!, true);
      writeField(el, next.text, next.caret, setText);
      return;
    }
    typeAtCaret(el, " ");
  }, [dismissed, enabledRef, field, setText, typeAtCaret]);
  const releaseHeld = useCallback(async () => {
    const queue = held.current;
    while (queue && queue.length > 0 && field.current) {
      const key = queue.shift()!;
      if (key === " ") await endWordAfterLookup();
      else typeAtCaret(field.current, key);
    }
    held.current = null;
    void refresh();
  }, [endWordAfterLookup, field, refresh, typeAtCaret]);
  return { held, release: releaseHeld };
}

// The home composer's and Quick Ask's way: the Roman word stays until a candidate is taken
// with Space, Enter, a digit or a click; the arrows move the highlight, Tab keeps English.
export function useCaretSuggestions({ field, enabled, setText }: PhoneticFieldOptions) {
  const [shown, setShownState] = useState<ShownCandidates | null>(null);
  const shownRef = useRef<ShownCandidates | null>(null);
  const dismissed = useRef<string | null>(null);
  const ticket = useRef(0);
  const consumed = useRef<string | null>(null);
  const enabledRef = useRef(enabled);
  enabledRef.current = enabled;

  const setShown = useCallback((next: ShownCandidates | null) => {
    shownRef.current = next;
    setShownState(next);
  }, []);

  const hide = useCallback(() => {
    ticket.current++;
    setShown(null);
  }, [setShown]);

  useEffect(() => hide(), [enabled, hide]);
  useEffect(() => () => void ticket.current++, []);

  // Only the latest lookup is used.
  const refresh = useCallback(async () => {
    const mine = ++ticket.current;
    const el = field.current;
    if (!enabledRef.current || !el || el.readOnly || el.selectionStart !== el.selectionEnd) {
      setShown(null);
      return;
    }
    const state = await phoneticStateAtCaret(el.value, el.selectionStart ?? el.value.length);
    if (mine !== ticket.current || !enabledRef.current) return;
    if (!state) {
      dismissed.current = null;
      setShown(null);
      return;
    }
    if (dismissed.current !== null) {
      if (state.word === dismissed.current) {
        setShown(null);
        return;
      }
      dismissed.current = null;
    }
    const previous = shownRef.current;
    const same = previous !== null && previous.word === state.word && previous.start === state.start;
    setShown({ ...state, activeIndex: same ? previous.activeIndex : state.preferredIndex, composing: false });
  }, [field, setShown]);

  const take = useCallback(
    (index: number) => {
      const s = shownRef.current;
      const el = field.current;
      const candidate = s?.suggestions[index];
      hide();
      if (!s || !el || candidate === undefined) return;
      if (el.value.slice(s.start, s.end) !== s.word) return;
      rememberPhoneticChoice(s.word, index);
      const next = applyPhoneticChoice(el.value, s, candidate, true);
      writeField(el, next.text, next.caret, setText);
    },
    [field, hide, setText],
  );

  const spaces = useSpaceAfterLookup({ field, enabledRef, dismissed, setText, refresh });
  const held = spaces.held;
  const releaseHeld = spaces.release;

  return {
    shown,
    hide,
    refresh,
    // True when the list took the key; the caller then does nothing more with it.
    onKeyDown(event: React.KeyboardEvent<Field>): boolean {
      const input = keyInput(event);
      const plain = !input.ctrlKey && !input.altKey && !input.metaKey && !input.isComposing;
      if (held.current) {
        if (!plain || (event.key.length !== 1 && event.key !== "Backspace")) return false;
        event.preventDefault();
        held.current.push(event.key);
        return true;
      }
      const s = shownRef.current;
      const el = field.current;
      if (event.key === " " && plain && enabledRef.current && el && !el.readOnly && el.selectionStart === el.selectionEnd) {
        const caret = el.selectionStart ?? el.value.length;
        const word = romanWordBefore(el.value, caret);
        const listIsForWord = s !== null && s.end === caret && s.word === word;
        if (word !== "" && !listIsForWord && word !== dismissed.current) {
          event.preventDefault();
          hide();
          held.current = [" "];
          void releaseHeld();
          return true;
        }
      }
      if (!s) return false;
      const action = caretListKey(keyInput(event), s.suggestions.length, s.activeIndex);
      if (!action) return false;
      event.preventDefault();
      consumed.current = event.key;
      if (action.kind === "move") setShown({ ...s, activeIndex: action.index });
      else if (action.kind === "dismiss") {
        dismissed.current = s.word;
        hide();
      } else take(action.index);
      return true;
    },
    // Key releases refresh the list for where the caret now is (not those the list took).
    onKeyUp(event: React.KeyboardEvent<Field>) {
      if (held.current) return; // the held keys' release looks up once they are typed
      if (consumed.current === event.key) {
        consumed.current = null;
        return;
      }
      if (enabledRef.current) void refresh();
    },
    onClick: () => void refresh(),
    onBlur: hide,
    list: <CandidateList field={field.current} shown={shown} onChoose={take} />,
  };
}
