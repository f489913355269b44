// In-app Bangla suggestions: the Roman word before a field's caret, its candidates from the
// engine (cached per window), and where the list goes under the caret.
import { invoke } from "../native";

export interface PhoneticSuggestions {
  suggestions: string[];
  selected_index: number;
}

export interface PhoneticSuggestionState {
  word: string;
  start: number;
  end: number; // the caret
  suggestions: string[];
  preferredIndex: number;
}

export const PHONETIC_CACHE_LIMIT = 256;

const NONE: PhoneticSuggestions = { suggestions: [], selected_index: 0 };
const cache = new Map<string, PhoneticSuggestions>();
const pending = new Map<string, Promise<PhoneticSuggestions>>();

const ROMAN_CHAR = /[A-Za-z0-9`]/;
const ROMAN_WORD = /^[A-Za-z0-9`]+$/;

// Letters, digits and the backtick: the characters the engine has keys for.
export function isPhoneticWord(word: string): boolean {
  return ROMAN_WORD.test(word);
}

// Navigation keys move the caret: their key-up refreshes the list, other key-ups do not.
export function isNonNavigationKey(key: string): boolean {
  return !["ArrowLeft", "ArrowRight", "Home", "End"].includes(key);
}

function isSuggestions(value: unknown): value is PhoneticSuggestions {
  if (!value || typeof value !== "object") return false;
  const v = value as Record<string, unknown>;
  return (
    Array.isArray(v.suggestions) &&
    v.suggestions.every((s) => typeof s === "string") &&
    typeof v.selected_index === "number"
  );
}

// Never fails: a failed lookup answers no candidates and is not cached.
export function fetchPhoneticSuggestions(word: string): Promise<PhoneticSuggestions> {
  if (!isPhoneticWord(word)) return Promise.resolve(NONE);
  const cached = cache.get(word);
  if (cached) return Promise.resolve(cached);
  const inFlight = pending.get(word);
  if (inFlight) return inFlight;
  const lookup = invoke("get_bangla_phonetic_suggestions", { word })
    .then((answer) => {
      if (!isSuggestions(answer)) throw new Error("unexpected answer");
      if (cache.size >= PHONETIC_CACHE_LIMIT) cache.clear();
      cache.set(word, answer);
      return answer;
    })
    .catch((error: unknown) => {
      console.error("Quorvane Nuvak suggestion failed:", error);
      return NONE;
    })
    .finally(() => pending.delete(word));
  pending.set(word, lookup);
  return lookup;
}

export async function lookupPhoneticWord(word: string): Promise<PhoneticSuggestions | undefined> {
  if (!isPhoneticWord(word)) return undefined;
  return fetchPhoneticSuggestions(word);
}

function romanWordStart(text: string, end: number): number {
  let start = end;
  while (start > 0 && ROMAN_CHAR.test(text[start - 1]!)) start--;
  return start;
}

// The Roman word that ends at the caret ("" for none).
export function romanWordBefore(text: string, caret: number): string {
  const end = Math.max(0, Math.min(caret, text.length));
  return text.slice(romanWordStart(text, end), end);
}

export async function phoneticStateAtCaret(
  text: string,
  caret: number,
): Promise<PhoneticSuggestionState | undefined> {
  const end = Math.max(0, Math.min(caret, text.length));
  const start = romanWordStart(text, end);
  if (start === end) return undefined;
  const word = text.slice(start, end);
  const answer = await fetchPhoneticSuggestions(word);
  if (answer.suggestions.length === 0) return undefined;
  return {
    word,
    start,
    end,
    suggestions: answer.suggestions,
    preferredIndex: Math.min(answer.selected_index, answer.suggestions.length - 1),
  };
}

// The engine learns the choice; the word's cached answer goes so the next lookup shows it.
export function rememberPhoneticChoice(word: string, index: number): void {
  if (!isPhoneticWord(word)) return;
  cache.delete(word);
  invoke("remember_bangla_phonetic_selection", { word, selectedIndex: index }).catch(
    (error: unknown) => {
      console.error("Quorvane Nuvak could not remember the selected candidate:", error);
    },
  );
}

export function applyPhoneticChoice(
  text: string,
  state: Pick<PhoneticSuggestionState, "start" | "end">,
  candidate: string,
  appendSpace: boolean,
): { text: string; caret: number } {
  const inserted = candidate + (appendSpace ? " " : "");
  const next = text.slice(0, state.start) + inserted + text.slice(state.end);
  return { text: next, caret: Math.min(state.start + inserted.length, next.length) };
}

export const MIRROR_STYLE_PROPERTIES = [
  "box-sizing",
  "border-left-width",
  "border-right-width",
  "border-top-width",
  "border-bottom-width",
  "font-family",
  "font-size",
  "font-style",
  "font-weight",
  "letter-spacing",
  "line-height",
  "padding-left",
  "padding-right",
  "padding-top",
  "padding-bottom",
  "text-indent",
  "text-transform",
  "word-spacing",
] as const;

export interface ListPlace {
  left: number;
  top: number;
  width: number;
  // The most the list may take; its rows scroll when it needs more.
  maxHeight: number;
}

const EDGE = 12;

// The list's size and place for a caret point in the viewport: under the caret's line, or
// above it when it fits only there; where it fits on neither side, on the roomier side,
// shortened, so that it never covers the line being typed. Pure.
export function placeList(
  caret: { left: number; top: number; lineHeight: number },
  fieldWidth: number,
  count: number,
  viewport: { width: number; height: number },
): ListPlace {
  const width = Math.min(360, Math.max(240, fieldWidth - 24));
  const expected = Math.min(250, 38 * count + 72);
  const below = caret.top + caret.lineHeight + 8;
  const roomBelow = viewport.height - EDGE - below;
  const roomAbove = caret.top - 6 - EDGE;
  let top: number;
  let maxHeight = expected;
  if (expected <= roomBelow) top = below;
  else if (expected <= roomAbove) top = caret.top - expected - 6;
  else if (roomBelow >= roomAbove) {
    top = below;
    maxHeight = Math.max(roomBelow, 0);
  } else {
    maxHeight = roomAbove;
    top = EDGE;
  }
  const left = Math.min(Math.max(EDGE, caret.left), Math.max(EDGE, viewport.width - width - EDGE));
  return { left, top, width, maxHeight };
}

// Measures the caret with an invisible copy of the field, then places the list under it.
export function caretPopupPosition(
  field: HTMLInputElement | HTMLTextAreaElement,
  count: number,
): ListPlace {
  const style = window.getComputedStyle(field);
  // A text area wraps its lines unless it is a one-line field that scrolls sideways.
  const wraps = field instanceof HTMLTextAreaElement && field.wrap !== "off";
  const copy = document.createElement("div");
  for (const name of MIRROR_STYLE_PROPERTIES) {
    copy.style.setProperty(name, style.getPropertyValue(name));
  }
  Object.assign(copy.style, {
    position: "fixed",
    left: "0px",
    top: "0px",
    visibility: "hidden",
    overflow: "hidden",
    height: "auto",
    width: `${field.getBoundingClientRect().width}px`,
    whiteSpace: wraps ? "pre-wrap" : "pre",
    overflowWrap: wraps ? "break-word" : "normal",
  });
  const value = field.value;
  const at = field.selectionStart ?? value.length;
  copy.textContent = value.slice(0, at);
  const marker = document.createElement("span");
  marker.textContent = value.slice(at, at + 1) || "\u200b";
  copy.appendChild(marker);
  document.body.appendChild(copy);
  const fieldBox = field.getBoundingClientRect();
  const copyBox = copy.getBoundingClientRect();
  const markerBox = marker.getBoundingClientRect();
  const left = fieldBox.left + (markerBox.left - copyBox.left) - field.scrollLeft;
  const top = fieldBox.top + (markerBox.top - copyBox.top) - field.scrollTop;
  const parsed = parseFloat(style.lineHeight);
  const lineHeight = Number.isFinite(parsed) ? parsed : 1.4 * parseFloat(style.fontSize || "16");
  copy.remove();
  return placeList({ left, top, lineHeight }, fieldBox.width, count, {
    width: window.innerWidth,
    height: window.innerHeight,
  });
}

// Test only: a fresh cache per test.
export function resetPhoneticCacheForTests(): void {
  cache.clear();
  pending.clear();
}
