// Text functions of the voice screens: joining recognised pieces, merging overlapping
// answers, the preview state and inserting dictated text at a caret. Positions and
// lengths are those of JavaScript strings (UTF-16 code units).

export type SpokenPanel = "bangla" | "english";
// The language the user speaks in: the panel that shows what was heard as said.
export type SpokenLanguage = SpokenPanel;

export interface VoicePreviewState {
  finalText: string;
  interimText: string;
  banglaText: string; // the spoken panel: finalText and interimText joined, or the user's edit
  englishText: string; // the translated panel
  revision: number; // counts changes of banglaText
  translatedRevision: number | null; // the revision englishText translates
}

export function emptyVoicePreview(): VoicePreviewState {
  return {
    finalText: "",
    interimText: "",
    banglaText: "",
    englishText: "",
    revision: 0,
    translatedRevision: null,
  };
}

export function isTranslationReady(state: VoicePreviewState): boolean {
  return state.translatedRevision === state.revision && state.englishText !== "";
}

const PUNCTUATION = ",.;:!?।";

export function joinTranscript(parts: readonly string[]): string {
  return parts
    .map((part) => part.trim())
    .filter((part) => part !== "")
    .join(" ")
    .replace(/\s+([,.;:!?।])/gu, "$1")
    .replace(/\s+/gu, " ")
    .trim();
}

export function appendTranscript(a: string, b: string): string {
  return joinTranscript([a, b]);
}

const MAX_OVERLAP_WORDS = 16;

// Appends `next` to `previous`, dropping the words of `next` that repeat the end of
// `previous` (a recogniser often starts its answer with the last words it gave before).
export function mergeOverlappingTranscript(previous: string, next: string): string {
  const old = joinTranscript([previous]);
  const fresh = joinTranscript([next]);
  if (fresh === "") return old;
  if (old === "") return fresh;
  if (old === fresh || old.endsWith(fresh)) return old;
  const oldWords = old.split(" ");
  const newWords = fresh.split(" ");
  for (let k = Math.min(oldWords.length, newWords.length, MAX_OVERLAP_WORDS); k >= 1; k--) {
    const tail = oldWords.slice(oldWords.length - k);
    if (tail.every((word, i) => word === newWords[i])) {
      return joinTranscript([old, newWords.slice(k).join(" ")]);
    }
  }
  return joinTranscript([old, fresh]);
}

export function applyTranslation(
  state: VoicePreviewState,
  translation: string,
  revision: number,
): VoicePreviewState {
  const text = translation.trim();
  if (revision !== state.revision || text === "") return state;
  return { ...state, englishText: text, translatedRevision: revision };
}

export type PickResult = { text: string } | { reason: "empty" | "translation-pending" };

export function pickVoiceText(state: VoicePreviewState, panel: SpokenPanel): PickResult {
  if (panel === "bangla") {
    return state.banglaText !== "" ? { text: state.banglaText } : { reason: "empty" };
  }
  if (state.banglaText === "") return { reason: "empty" };
  if (!isTranslationReady(state) || state.englishText.trim() === "") {
    return { reason: "translation-pending" };
  }
  return { text: state.englishText.trim() };
}

export interface Inserted {
  value: string;
  caret: number;
}

const OPENERS = "([{";
const CLOSERS = ")]}";

// Puts `text` in place of the selection [start, end) with one blank on each side where
// words would otherwise run together; the caret goes right after the inserted text.
export function insertAtCaret(value: string, start: number, end: number, text: string): Inserted {
  const from = Math.min(Math.max(start, 0), value.length);
  const to = Math.min(Math.max(end, from), value.length);
  const piece = text.trim();
  if (piece === "") return { value, caret: from };
  const before = value.slice(0, from);
  const after = value.slice(to);
  const last = before.slice(-1);
  const next = after.slice(0, 1);
  const spaceBefore =
    before !== "" && !/\s/u.test(last) && !OPENERS.includes(last) && !PUNCTUATION.includes(piece.charAt(0)) &&
    piece.charAt(0) !== ")";
  const pieceEnd = piece.slice(-1);
  const spaceAfter =
    after !== "" &&
    !/\s/u.test(next) &&
    !PUNCTUATION.includes(next) &&
    !CLOSERS.includes(next) &&
    !/\s/u.test(pieceEnd) &&
    !OPENERS.includes(pieceEnd);
  const head = before + (spaceBefore ? " " : "") + piece;
  return { value: head + (spaceAfter ? " " : "") + after, caret: head.length };
}

// The settled text and the current guess of a recogniser's segment list.
export interface Segment {
  transcript: string;
  isFinal: boolean;
}

export function readSegments(value: unknown): Segment[] | null {
  if (!Array.isArray(value)) return null;
  const out: Segment[] = [];
  for (const item of value) {
    if (!item || typeof item !== "object") continue;
    const { transcript, isFinal } = item as Record<string, unknown>;
    if (typeof transcript !== "string") continue;
    out.push({ transcript, isFinal: isFinal === true });
  }
  return out;
}

export function settledAndGuess(segments: readonly Segment[]): { settled: string; guess: string } {
  const settled = segments
    .filter((s) => s.isFinal)
    .map((s) => s.transcript.trim())
    .join(" ")
    .trim();
  const pending = segments.find((s) => !s.isFinal);
  return { settled, guess: pending ? pending.transcript.trim() : "" };
}
