// The result window's state: the current result and its conversation, the translation
// card, follow-up questions, humanize, and the window's focus and drag rules.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { say, uiLanguageOf } from "../../lib/i18n";
import { errorText, invoke, listen, windowAction } from "../../lib/native";
import type { ChatMessage, HumanizeReport } from "../../lib/records";
import { useCopied } from "../../lib/use-copied";
import { useAppStore } from "../../store/app-store";
import { isRegionResult, payloadMessages, readPayload, splitContext } from "./result-logic";
import { RESULT_TEXT } from "./result-texts";

export const LOAD_TIMEOUT_MS = 4000;
export const BLUR_CLOSE_MS = 180;
const DRAG_GUARD_MS = 800;
const DRAG_SETTLE_MS = 250;
const COPIED_MS = 1500;

interface ResultState {
  messages: ChatMessage[];
  mode: string;
  engine: string;
  report: HumanizeReport | null;
  loading: boolean;
  error: boolean;
  image: string | null;
  // Raised by each result shown: the same text opened again is a new opening.
  opening: number;
}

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

export function closeResultWindow() {
  invoke("close_result_window").catch((error: unknown) =>
    console.error("Could not close the result window:", errorText(error)),
  );
}

export function useResultWindow() {
  const settings = useAppStore((s) => s.settings);
  const addTokenUsage = useAppStore((s) => s.addTokenUsage);
  const language = uiLanguageOf(settings);
  const showTranslationCard = settings?.show_translation_card !== false;

  const [state, setState] = useState<ResultState>(INITIAL);
  const [question, setQuestion] = useState("");
  const [sending, setSending] = useState(false);
  const [humanizing, setHumanizing] = useState(false);
  const [translation, setTranslation] = useState("");
  const [translating, setTranslating] = useState(false);
  const [copied, copy] = useCopied(COPIED_MS, "Could not copy result:");

  const loadTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const closeTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const dragGuard = useRef(0);
  const sendingRef = useRef(false);
  const modeRef = useRef("");
  const loadingRef = useRef(true);
  const epoch = useRef(0); // a result's answers that come after the next result opened are dropped
  const bodyRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);

  const { messages, mode, engine, loading, opening } = state;
  modeRef.current = mode;
  loadingRef.current = loading;
  const explain = mode === "explain";
  const { context, rest } = splitContext(messages);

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
    sendingRef.current = false;
    clearTimeout(closeTimer.current);
    setState((s) => ({ ...INITIAL, opening: s.opening }));
    setQuestion("");
    setSending(false);
    setHumanizing(false);
    setTranslation("");
    setTranslating(false);
  }, []);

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
      clearTimeout(closeTimer.current);
    };
  }, [apply, reset, startTimer]);

  // The settings arriving (or a language switch) while still waiting gives the wait anew.
  useEffect(() => {
    if (loadingRef.current) startTimer();
  }, [language, startTimer]);

  // The translation card: only for text the user selected, never for a screen region. Each
  // opening asks anew, even for the same text.
  const wantsTranslation = explain && context !== "" && !loading && showTranslationCard && !isRegionResult(engine, context);
  useEffect(() => {
    if (!wantsTranslation) return;
    let current = true;
    setTranslating(true);
    setTranslation("");
    invoke("translate_to_bangla", { text: context })
      .then(
        (text) => current && setTranslation(text),
        () => current && setTranslation(""),
      )
      .finally(() => current && setTranslating(false));
    return () => {
      current = false;
    };
  }, [wantsTranslation, context, opening]);

  // Losing the focus closes contextual answers, not explain results, and not while dragging.
  useEffect(() => {
    const onBlur = () => {
      if (Date.now() <= dragGuard.current || modeRef.current === "explain") return;
      clearTimeout(closeTimer.current);
      closeTimer.current = setTimeout(closeResultWindow, BLUR_CLOSE_MS);
    };
    const onFocus = () => clearTimeout(closeTimer.current);
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        closeResultWindow();
      }
    };
    window.addEventListener("blur", onBlur);
    window.addEventListener("focus", onFocus);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("blur", onBlur);
      window.removeEventListener("focus", onFocus);
      window.removeEventListener("keydown", onKey);
    };
  }, []);

  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (body) body.scrollTop = body.scrollHeight;
    if (loading || sending) return;
    const frame = requestAnimationFrame(() => inputRef.current?.focus({ preventScroll: true }));
    return () => cancelAnimationFrame(frame);
  }, [messages, sending, loading]);

  const startDrag = (event: React.MouseEvent) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest("button")) return;
    dragGuard.current = Date.now() + DRAG_GUARD_MS;
    windowAction("start_dragging")
      .catch(() => {})
      .finally(() => {
        dragGuard.current = Date.now() + DRAG_SETTLE_MS;
      });
  };

  const submit = () => {
    const text = question.trim();
    if (!text || sendingRef.current || loading) return;
    sendingRef.current = true;
    const mine = epoch.current;
    const asked = [...messages, { role: "user", content: text }];
    setState((s) => ({ ...s, messages: asked }));
    setQuestion("");
    setSending(true);
    invoke("ask_result_followup_question", { messages: asked })
      .then(
        (reply) => reply.content,
        () => say(language, RESULT_TEXT.followupFailed),
      )
      .then((answer) => {
        if (epoch.current !== mine) return;
        setState((s) => ({ ...s, messages: [...s.messages, { role: "assistant", content: answer }] }));
        sendingRef.current = false;
        setSending(false);
      });
  };

  const humanize = () => {
    const index = messages.findIndex((m) => m.role === "assistant");
    if (index < 0 || loading || humanizing) return;
    const mine = epoch.current;
    setHumanizing(true);
    invoke("transform_text", { payload: { inputText: messages[index]!.content, mode: "humanize" } })
      .then(
        (result) => {
          if (epoch.current !== mine) return;
          setState((s) => ({
            ...s,
            messages: s.messages.map((m, i) => (i === index ? { ...m, content: result.output_text } : m)),
            report: result.humanize_report ?? null,
          }));
          addTokenUsage(result.tokens_used);
        },
        (err: unknown) => console.error("Could not humanize result text:", errorText(err)),
      )
      .finally(() => {
        if (epoch.current === mine) setHumanizing(false);
      });
  };

  return {
    ...state,
    language,
    explain,
    context,
    rest,
    wantsTranslation,
    translation,
    translating,
    question,
    setQuestion,
    sending,
    humanizing,
    copied,
    copy,
    bodyRef,
    inputRef,
    startDrag,
    submit,
    humanize,
  };
}
