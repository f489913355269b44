// Live dictation into one of the program's text fields: browser speech recognition
// through the speech bridge, each settled piece written into the field at its caret.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { invoke, listen } from "../lib/native";
import { useFrameBatch } from "./use-frame-batch";
import { insertAtCaret, readSegments, settledAndGuess, type Segment } from "../lib/transcript";

export const DICTATION_TEXTS = {
  micMissing: { en: "Microphone not found or not accessible.", bn: "মাইক্রোফোন পাওয়া যায়নি।" },
  micDenied: {
    en: "Microphone permission denied in the voice browser.",
    bn: "ভয়েস ব্রাউজারে মাইক্রোফোনের অনুমতি দেওয়া হয়নি।",
  },
  startFailed: {
    en: "Could not start voice input. Install Chrome or Edge and try again.",
    bn: "ভয়েস ইনপুট চালু হয়নি। Chrome বা Edge ইনস্টল করে আবার চেষ্টা করুন।",
  },
  browserExited: {
    en: "The voice browser closed before it could listen. Check that Chrome or Edge starts, then try again.",
    bn: "ভয়েস ব্রাউজার শোনা শুরুর আগেই বন্ধ হয়ে গেছে। Chrome বা Edge চালু হয় কি না দেখে আবার চেষ্টা করুন।",
  },
} as const;

type Field = HTMLInputElement | HTMLTextAreaElement;

export interface LiveDictationHandle {
  isListening: boolean;
  isStarting: boolean;
  interimText: string;
  error: string;
  start: () => void;
  stop: () => void;
  toggle: () => void;
  previewValue: string | null;
}

export interface LiveDictationOptions {
  field: RefObject<Field | null>;
  value: string;
  onInsert: (value: string, caret: number) => void;
  uiLanguage: string;
  languageHint?: "en" | "bn";
}

// Dictated text goes into the field at the caret the field had when dictation started, and
// the caret moves on past each piece.
function useCaretInsert(
  field: RefObject<Field | null>,
  value: string,
  onInsert: (value: string, caret: number) => void,
) {
  const valueRef = useRef(value);
  valueRef.current = value;
  const onInsertRef = useRef(onInsert);
  onInsertRef.current = onInsert;
  const selection = useRef({ start: 0, end: 0 });

  const insert = useCallback(
    (text: string) => {
      const { start, end } = selection.current;
      const next = insertAtCaret(valueRef.current, start, end, text);
      selection.current = { start: next.caret, end: next.caret };
      valueRef.current = next.value;
      onInsertRef.current(next.value, next.caret);
      requestAnimationFrame(() => {
        const el = field.current;
        if (!el) return;
        el.focus({ preventScroll: true });
        el.setSelectionRange(next.caret, next.caret);
      });
    },
    [field],
  );

  // Takes the field's caret (or its end) as the place the next piece goes.
  const takeCaret = useCallback(() => {
    const el = field.current;
    el?.focus({ preventScroll: true });
    const length = valueRef.current.length;
    selection.current = { start: el?.selectionStart ?? length, end: el?.selectionEnd ?? length };
  }, [field]);

  return { selection, insert, takeCaret };
}

// Recognition results, merged once a frame: each newly settled piece is inserted, the guess
// still being heard is shown.
function useSettledPieces(insert: (text: string) => void, setInterim: (text: string) => void) {
  const lastSettled = useRef("");
  const handle = useCallback(
    (segments: Segment[]) => {
      const { settled, guess } = settledAndGuess(segments);
      setInterim(guess);
      if (settled === "" || settled === lastSettled.current) return;
      const fresh = settled.startsWith(lastSettled.current)
        ? settled.slice(lastSettled.current.length).trimStart()
        : settled;
      if (fresh !== "") insert(fresh);
      lastSettled.current = settled;
    },
    [insert, setInterim],
  );

  const { queue, flush, drop: dropPending } = useFrameBatch(handle);

  // A new recognition cycle (or session) starts its settled text afresh.
  const restart = useCallback(() => {
    lastSettled.current = "";
  }, []);

  const drop = useCallback(() => {
    lastSettled.current = "";
    dropPending();
  }, [dropPending]);

  return { flush, queue, restart, drop };
}

export function useLiveDictation({
  field,
  value,
  onInsert,
  uiLanguage,
  languageHint = "bn",
}: LiveDictationOptions): LiveDictationHandle {
  const [isListening, setListening] = useState(false);
  const [isStarting, setStarting] = useState(false);
  const [interimText, setInterim] = useState("");
  const [errorKey, setError] = useState<keyof typeof DICTATION_TEXTS | string>("");

  const { selection, insert, takeCaret } = useCaretInsert(field, value, onInsert);
  const { flush, queue, restart, drop } = useSettledPieces(insert, setInterim);
  const number = useRef<number | null>(null);
  const unlisten = useRef<(() => void) | null>(null);
  const listeningRef = useRef(false);
  const startingRef = useRef(false);

  const setListeningState = (listening: boolean, starting: boolean) => {
    listeningRef.current = listening;
    startingRef.current = starting;
    setListening(listening);
    setStarting(starting);
  };

  const stop = useCallback(() => {
    flush();
    setListeningState(false, false);
    setInterim("");
    unlisten.current?.();
    unlisten.current = null;
    const id = number.current;
    number.current = null;
    restart();
    if (id !== null) void invoke("stop_web_speech", { sessionId: id }).catch(() => {});
  }, [flush, restart]);

  const start = useCallback(() => {
    if (listeningRef.current) return;
    takeCaret();
    drop();
    setError("");
    setInterim("");
    setListeningState(false, true);
    const id = Date.now();
    number.current = id;
    unlisten.current?.();
    const off = listen("web-speech-update", (payload) => {
      if (!payload || typeof payload !== "object") return;
      const update = payload;
      if (update.sessionId !== id || number.current !== id) return;
      switch (update.kind) {
        case "listening":
          setListeningState(true, false);
          setError("");
          break;
        case "result": {
          const segments = readSegments(update.segments);
          if (!segments) return;
          queue(segments);
          break;
        }
        case "cycle-end":
          flush();
          restart();
          setInterim("");
          break;
        case "error":
          if (update.fatal !== true) return;
          flush();
          setError(update.error === "audio-capture" ? "micMissing" : "micDenied");
          setListeningState(false, false);
          setInterim("");
          break;
        // The browser went away: its page said goodbye, the program stopped it (its window
        // was hidden), or it ended by itself, which before "listening" is a failed start.
        case "bye":
        case "exited":
          flush();
          if (update.kind === "exited" && !listeningRef.current) setError("browserExited");
          setListeningState(false, false);
          setInterim("");
          break;
        default:
          break;
      }
    });
    unlisten.current = off;
    invoke("start_web_speech", { sessionId: id, language: languageHint === "en" ? "english" : "bangla" }).catch(
      (error: unknown) => {
        if (number.current !== id) return;
        setListeningState(false, false);
        off();
        if (unlisten.current === off) unlisten.current = null;
        setError(error instanceof Error ? error.message : "startFailed");
      },
    );
  }, [takeCaret, drop, flush, queue, restart, languageHint]);

  const toggle = useCallback(() => {
    if (listeningRef.current || startingRef.current) stop();
    else start();
  }, [start, stop]);

  // The field went away: nothing may keep listening for it.
  const stopRef = useRef(stop);
  stopRef.current = stop;
  useEffect(() => () => stopRef.current(), []);

  const ui = uiLanguage === "bn" ? "bn" : "en";
  const error =
    errorKey in DICTATION_TEXTS ? DICTATION_TEXTS[errorKey as keyof typeof DICTATION_TEXTS][ui] : errorKey;
  const previewValue =
    interimText !== "" ? value.slice(0, selection.current.start) + interimText : null;

  return { isListening, isStarting, interimText, error, start, stop, toggle, previewValue };
}
