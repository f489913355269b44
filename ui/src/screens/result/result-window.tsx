// The floating "Ask AI" window: the current result, a Bangla translation of the selected
// text, follow-up questions, humanize and copy.
import { motion } from "motion/react";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { Icon } from "../../components/icon";
import { Markdown } from "../../components/markdown";
import { cn } from "../../lib/cn";
import { formatNumber, localize, uiLanguageOf } from "../../lib/i18n";
import { errorText, invoke, listen, windowAction } from "../../lib/native";
import type { ChatMessage, HumanizeReport } from "../../lib/records";
import { useCopied } from "../../lib/use-copied";
import { useAppStore } from "../../store/app-store";
import {
  conversationText,
  isRegionResult,
  payloadMessages,
  readPayload,
  resultTitle,
  splitContext,
} from "./result-texts";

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
}

const INITIAL: ResultState = {
  messages: [],
  mode: "",
  engine: "",
  report: null,
  loading: true,
  error: false,
  image: null,
};

function closeWindow() {
  invoke("close_result_window").catch((error: unknown) =>
    console.error("Could not close the result window:", errorText(error)),
  );
}

export function ResultWindow() {
  const settings = useAppStore((s) => s.settings);
  const addTokenUsage = useAppStore((s) => s.addTokenUsage);
  const language = uiLanguageOf(settings);
  const t = (en: string, bn: string) => localize(language, en, bn);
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

  const { messages, mode, engine, report, loading, error, image } = state;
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
    const opening = payload && payloadMessages(payload);
    if (!payload || !opening) return;
    clearTimeout(loadTimer.current);
    const mine = ++epoch.current;
    setState({
      messages: opening,
      mode: payload.mode,
      engine: payload.engine,
      report: payload.humanize_report ?? null,
      loading: false,
      error: false,
      image: null,
    });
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
    setState(INITIAL);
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
    invoke("get_result_payload").then((raw) => {
      if (epoch.current === first) apply(raw);
    }, (err: unknown) => {
      if (epoch.current !== first) return;
      console.error("Could not load the result:", errorText(err));
      clearTimeout(loadTimer.current);
      setState((s) => ({ ...s, loading: false, error: true }));
    });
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

  // The translation card: only for text the user selected, never for a screen region.
  const wantsTranslation = explain && context !== "" && !loading && showTranslationCard && !isRegionResult(engine, context);
  useEffect(() => {
    if (!wantsTranslation) return;
    let current = true;
    setTranslating(true);
    setTranslation("");
    invoke("translate_to_bangla", { text: context }).then(
      (text) => current && setTranslation(text),
      () => current && setTranslation(""),
    ).finally(() => current && setTranslating(false));
    return () => {
      current = false;
    };
  }, [wantsTranslation, context]);

  // Losing the focus closes contextual answers, not explain results, and not while dragging.
  useEffect(() => {
    const onBlur = () => {
      if (Date.now() <= dragGuard.current || modeRef.current === "explain") return;
      clearTimeout(closeTimer.current);
      closeTimer.current = setTimeout(closeWindow, BLUR_CLOSE_MS);
    };
    const onFocus = () => clearTimeout(closeTimer.current);
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        closeWindow();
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
        () =>
          t(
            "I could not complete that follow-up. Check your connection and try again.",
            "এই ফলো-আপটি সম্পন্ন করা যায়নি। সংযোগ পরীক্ষা করে আবার চেষ্টা করুন।",
          ),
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

  const subtitle = explain
    ? t("Chat grounded in your selected text", "নির্বাচিত লেখার প্রসঙ্গে কথা বলুন")
    : t("Ask a follow-up below", "নিচে ফলো-আপ জিজ্ঞাসা করুন");
  const hasAnswer = messages.some((m) => m.role === "assistant");
  const headerButton =
    "flex h-8 w-8 items-center justify-center rounded-lg text-text-subtle hover:bg-surface-highlight hover:text-text-main disabled:opacity-40";

  return (
    <motion.main
      data-slot="screen"
      data-window="result-window"
      initial={{ opacity: 0, scale: 0.97 }}
      animate={{ opacity: 1, scale: 1 }}
      transition={{ duration: 0.16 }}
      className="m-3 flex h-[calc(100vh-24px)] flex-col overflow-hidden rounded-2xl border border-border-subtle bg-surface-base text-text-main shadow-xl"
    >
      <header
        data-slot="result-header"
        onMouseDown={startDrag}
        className="flex h-14 shrink-0 cursor-grab items-center gap-2.5 border-b border-border-hairline px-3 select-none"
      >
        <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-brand-soft text-brand">
          <Icon name="auto_awesome" size={17} />
        </span>
        <div className="min-w-0 flex-1">
          <h1 className="truncate text-sm font-semibold">{resultTitle(mode, language)}</h1>
          <p className="truncate text-xs text-text-subtle">{engine ? `${engine} · ${subtitle}` : subtitle}</p>
        </div>
        {hasAnswer && (
          <button
            type="button"
            onClick={humanize}
            disabled={loading || humanizing}
            title={t("Humanize text", "স্বাভাবিক করুন")}
            aria-label={t("Humanize text", "স্বাভাবিক করুন")}
            className={headerButton}
          >
            <Icon name={humanizing ? "progress_activity" : "auto_fix_high"} size={17} className={cn(humanizing && "animate-spin")} />
          </button>
        )}
        <button
          type="button"
          onClick={() => copy("all", conversationText(messages, language))}
          title={t("Copy conversation", "কথোপকথন কপি করুন")}
          aria-label={t("Copy conversation", "কথোপকথন কপি করুন")}
          className={headerButton}
        >
          <Icon name={copied === "all" ? "check" : "content_copy"} size={16} />
        </button>
        <button
          type="button"
          onClick={closeWindow}
          title={t("Close", "বন্ধ করুন")}
          aria-label={t("Close", "বন্ধ করুন")}
          className={headerButton}
        >
          <Icon name="close" size={17} />
        </button>
      </header>

      <div ref={bodyRef} data-slot="result-body" className="min-h-0 flex-1 overflow-y-auto px-4 py-3">
        {error ? (
          <p role="alert" className="flex items-start gap-2 rounded-xl bg-ember/10 p-3 text-sm text-ember">
            <Icon name="error" size={17} className="mt-px shrink-0" />
            {t(
              "The result could not be loaded. Please close this window and try again.",
              "ফলাফল লোড করা যায়নি। এই উইন্ডোটি বন্ধ করে আবার চেষ্টা করুন।",
            )}
          </p>
        ) : loading ? (
          <p role="status" className="flex h-full items-center justify-center gap-2 text-sm text-text-muted">
            <Icon name="progress_activity" size={17} className="animate-spin text-brand" />
            {t("Tovra is working…", "টোভরা কাজ করছে…")}
          </p>
        ) : (
          <div className="flex flex-col gap-3">
            {report && (
              <div
                data-slot="humanize-report"
                className={cn(
                  "rounded-xl px-3 py-2 text-xs font-medium",
                  report.is_clean ? "bg-jade/10 text-jade" : "bg-amber/10 text-amber",
                )}
              >
                {report.is_clean
                  ? t("Clean pass", "পরিষ্কার ফলাফল")
                  : `${formatNumber(language, report.remaining_issue_count)} ${t("patterns remain", "ধরণ রয়ে গেছে")}`}
                {!report.is_clean && report.remaining_categories.length > 0 && (
                  <p className="mt-0.5 font-normal opacity-80">{report.remaining_categories.join(" · ")}</p>
                )}
              </div>
            )}
            {wantsTranslation && (
              <section data-slot="translation-card" className="rounded-xl border border-border-subtle bg-surface-elevated p-3">
                <h2 className="mb-1 flex items-center gap-1.5 text-xs font-semibold text-brand">
                  <Icon name="translate" size={14} />
                  {t("Bangla Translation", "বাংলা অনুবাদ")}
                  {translating && <Icon name="progress_activity" size={12} className="animate-spin" />}
                </h2>
                {translation ? (
                  <p lang="bn" className="whitespace-pre-wrap font-bangla text-sm">{translation}</p>
                ) : translating ? null : (
                  <p className="text-sm text-text-subtle">{t("Translation unavailable", "অনুবাদ পাওয়া যায়নি")}</p>
                )}
              </section>
            )}
            {explain && context && (
              <details open data-slot="result-context" className="rounded-xl bg-surface-raised px-3 py-2">
                <summary className="cursor-pointer text-xs font-semibold text-text-muted">
                  {t("Selected context", "নির্বাচিত প্রসঙ্গ")}
                </summary>
                <p className="mt-1 max-h-32 overflow-y-auto whitespace-pre-wrap text-sm text-text-muted">{context}</p>
              </details>
            )}
            {explain && rest.length === 0 && (
              <div className="py-6 text-center">
                <h2 className="font-display text-lg font-semibold">{t("What would you like to know?", "আপনি কী জানতে চান?")}</h2>
                <p className="mt-1 text-sm text-text-muted">
                  {t(
                    "Ask a question or continue exploring the selected topic.",
                    "প্রশ্ন করুন বা নির্বাচিত বিষয়টি নিয়ে আরও আলোচনা করুন।",
                  )}
                </p>
              </div>
            )}
            {rest.map((message, index) =>
              message.role === "user" ? (
                <div key={index} data-role="user" className="flex justify-end">
                  <p className="max-w-[92%] whitespace-pre-wrap rounded-2xl rounded-br-md bg-brand-soft px-3.5 py-2 text-sm">
                    {index === 0 && image && (
                      <img src={`data:image/png;base64,${image}`} alt={t("Captured region", "ধরা অংশ")} className="mb-2 max-h-48 rounded-lg" />
                    )}
                    {message.content}
                  </p>
                </div>
              ) : (
                <div key={index} data-role="assistant" className="flex justify-start">
                  <div className="group relative max-w-[92%] rounded-2xl rounded-bl-md bg-surface-elevated px-3.5 py-2 pr-9 text-sm shadow-sm">
                    {index === 0 && image && (
                      <img src={`data:image/png;base64,${image}`} alt={t("Captured region", "ধরা অংশ")} className="mb-2 max-h-48 rounded-lg" />
                    )}
                    <Markdown text={message.content} />
                    <button
                      type="button"
                      onClick={() => copy(String(index), message.content)}
                      title={copied === String(index) ? t("Copied", "কপি হয়েছে") : t("Copy", "কপি")}
                      aria-label={copied === String(index) ? t("Copied", "কপি হয়েছে") : t("Copy", "কপি")}
                      className={cn(
                        "absolute right-1.5 top-1.5 flex h-6 w-6 items-center justify-center rounded-md text-text-subtle transition-opacity hover:bg-surface-highlight focus:opacity-100",
                        copied === String(index) ? "opacity-100" : "opacity-0 group-hover:opacity-100",
                      )}
                    >
                      <Icon name={copied === String(index) ? "check" : "content_copy"} size={13} />
                    </button>
                  </div>
                </div>
              ),
            )}
            {sending && (
              <span role="status" aria-label="…" className="flex gap-1 py-1">
                {[0, 150, 300].map((delay) => (
                  <span key={delay} className="h-1.5 w-1.5 animate-pulse rounded-full bg-text-subtle" style={{ animationDelay: `${delay}ms` }} />
                ))}
              </span>
            )}
          </div>
        )}
      </div>

      <form
        className="flex shrink-0 items-center gap-2 border-t border-border-hairline p-2.5"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <input
          ref={inputRef}
          data-slot="result-input"
          value={question}
          disabled={sending || loading}
          onChange={(e) => setQuestion(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Escape") {
              e.preventDefault();
              e.stopPropagation();
              closeWindow();
            }
          }}
          placeholder={explain ? t("Ask anything about this text…", "এই লেখা নিয়ে যা খুশি জিজ্ঞাসা করুন…") : t("Ask a follow-up…", "ফলো-আপ জিজ্ঞাসা করুন…")}
          className="h-9 min-w-0 flex-1 rounded-lg border border-border-subtle bg-surface-elevated px-3 text-sm text-text-main outline-none placeholder:text-text-subtle focus:border-border-strong disabled:opacity-60"
        />
        <button
          type="submit"
          disabled={!question.trim() || sending || loading}
          aria-label={t("Send follow-up", "ফলো-আপ পাঠান")}
          title={t("Send follow-up", "ফলো-আপ পাঠান")}
          className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-brand text-text-inverse hover:bg-brand-hover disabled:opacity-40"
        >
          <Icon name="send" size={16} />
        </button>
      </form>
    </motion.main>
  );
}
