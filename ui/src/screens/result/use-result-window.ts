// The result window's state: the current result and its conversation, the translation
// card, follow-up questions, humanize, and the window's focus and drag rules.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { uiLanguageOf } from "../../lib/i18n";
import { errorText, invoke, listen } from "../../lib/native";
import { useCopied } from "../../lib/use-copied";
import { useAppStore } from "../../store/app-store";
import { isRegionResult, payloadMessages, readPayload, splitContext, type ResultState } from "./result-logic";
import { useResultReplies } from "./use-result-replies";
import { useResultWindowRules, useTranslationCard } from "./use-result-window-rules";

export { BLUR_CLOSE_MS, closeResultWindow } from "./use-result-window-rules";

export const LOAD_TIMEOUT_MS = 4000;
const COPIED_MS = 1500;


const INITIAL: ResultState = {
  messages: [],
  mode: "",
  engine: "",
  report: null,
  loading: true,
  error: false,
  image: null,
  opening: 0,
};

export function useResultWindow() {
  const settings = useAppStore((s) => s.settings);
  const language = uiLanguageOf(settings);
  const showTranslationCard = settings?.show_translation_card !== false;

  const [state, setState] = useState<ResultState>(INITIAL);
  const [copied, copy] = useCopied(COPIED_MS, "Could not copy result:");

  const loadTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const modeRef = useRef("");
  const { cancelClose, startDrag } = useResultWindowRules(modeRef);
  const loadingRef = useRef(true);
  const epoch = useRef(0); // a result's answers that come after the next result opened are dropped
  const bodyRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);

  const { messages, mode, engine, loading, opening } = state;
  modeRef.current = mode;
  loadingRef.current = loading;
  const explain = mode === "explain";
  const { context, rest } = splitContext(messages);
  // The translation card: only for text the user selected, never for a screen region.
  const wantsTranslation = explain && context !== "" && !loading && showTranslationCard && !isRegionResult(engine, context);
  const { translation, translating, clear: clearTranslation } = useTranslationCard(wantsTranslation, context, opening);
  const replies = useResultReplies(state, setState, epoch, language);
  const { reset: resetReplies, sending } = replies;

  const startTimer = useCallback(() => {
    clearTimeout(loadTimer.current);
    loadTimer.current = setTimeout(() => {
      if (loadingRef.current) setState((s) => (s.loading ? { ...s, loading: false, error: true } : s));
    }, LOAD_TIMEOUT_MS);
  }, []);

  const apply = useCallback((raw: unknown) => {
    const payload = readPayload(raw);
    const opened = payload && payloadMessages(payload);
    if (!payload || !opened) return;
    clearTimeout(loadTimer.current);
    const mine = ++epoch.current;
    setState((s) => ({
      messages: opened,
      mode: payload.mode,
      engine: payload.engine,
      report: payload.humanize_report ?? null,
      loading: false,
      error: false,
      image: null,
      opening: s.opening + 1,
    }));
    if (payload.engine === "groq-vision") {
      invoke("get_captured_image").then(
        (png) => {
          if (epoch.current === mine) setState((s) => ({ ...s, image: png || null }));
        },
        () => {},
      );
    }
  }, []);

  const reset = useCallback(() => {
    epoch.current += 1;
    cancelClose();
    setState((s) => ({ ...INITIAL, opening: s.opening }));
    resetReplies();
    clearTranslation();
  }, [cancelClose, clearTranslation, resetReplies]);

  // The result that is current when the page loads, and each one opened after.
  useEffect(() => {
    startTimer();
    // A result that opens while this first answer is on its way is newer: keep it.
    const first = epoch.current;
    invoke("get_result_payload").then(
      (raw) => {
        if (epoch.current === first) apply(raw);
      },
      (err: unknown) => {
        if (epoch.current !== first) return;
        console.error("Could not load the result:", errorText(err));
        clearTimeout(loadTimer.current);
        setState((s) => ({ ...s, loading: false, error: true }));
      },
    );
    const stops = [
      listen("result-opened", () => {
        reset();
        startTimer();
      }),
      listen("result-ready", apply),
    ];
    return () => {
      for (const stop of stops) stop();
      clearTimeout(loadTimer.current);
    };
  }, [apply, reset, startTimer]);

  // The settings arriving (or a language switch) while still waiting gives the wait anew.
  useEffect(() => {
    if (loadingRef.current) startTimer();
  }, [language, startTimer]);

  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (body) body.scrollTop = body.scrollHeight;
    if (loading || sending) return;
    const frame = requestAnimationFrame(() => inputRef.current?.focus({ preventScroll: true }));
    return () => cancelAnimationFrame(frame);
  }, [messages, sending, loading]);

  return {
    ...state,
    language,
    explain,
    context,
    rest,
    wantsTranslation,
    translation,
    translating,
    question: replies.question,
    setQuestion: replies.setQuestion,
    sending,
    humanizing: replies.humanizing,
    copied,
    copy,
    bodyRef,
    inputRef,
    startDrag,
    submit: replies.submit,
    humanize: replies.humanize,
  };
}
