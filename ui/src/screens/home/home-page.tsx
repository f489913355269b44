import { useCallback, useRef, useState, type KeyboardEvent } from "react";
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { SegmentedToggle } from "../../components/ui/segmented-toggle";
import { cn } from "../../lib/cn";
import { formatNumber, localize, modeLabel, textsIn, uiLanguageOf } from "../../lib/i18n";
import { errorText } from "../../lib/native";
import type { UiLanguage } from "../../lib/records";
import { useDismiss } from "../../lib/use-dismiss";
import { useAppStore } from "../../store/app-store";
import { useGuardedNavigate } from "../dashboard/navigation";
import { DictationButton } from "../dictation/dictation-button";
import { useLiveDictation } from "../dictation/use-live-dictation";
import { FIRST_TOVRA } from "../history/history-page";
import { historyIcon } from "../history/history-logic";
import { PhoneticSwitch, usePhoneticSwitch } from "../phonetic/phonetic-switch";
import { useCaretSuggestions } from "../phonetic/use-phonetic-field";
import { formatCompact, monthlySummary } from "./summary";
import { HOME_TEXT } from "./home-texts";

// The home composer's writing modes (explain and translate_bn have their own places).
export const WRITE_MODES = ["polish", "humanize", "formalize", "informalize", "expand", "contract", "email_writer"] as const;

type ComposerMode = "ask" | "write";

const IDEAS = [
  {
    title: ["Write a clear follow-up email", "একটি পরিষ্কার ফলো-আপ ইমেইল লিখুন"],
    text: ["Tovra a concise follow-up email from these notes: ", "এই নোটগুলো থেকে একটি সংক্ষিপ্ত ফলো-আপ ইমেইল লিখুন: "],
    mode: "email_writer",
    icon: "mail",
  },
  {
    title: ["Polish something rough", "অগোছালো লেখা পরিশীলিত করুন"],
    text: ["Polish this while keeping my voice: ", "আমার লেখার ভঙ্গি রেখে এটিকে পরিশীলিত করুন: "],
    mode: "polish",
    icon: "ink_pen",
  },
  {
    title: ["Make a long tovra concise", "লম্বা টোভরা সংক্ষিপ্ত করুন"],
    text: ["Shorten this without losing important details: ", "গুরুত্বপূর্ণ তথ্য না হারিয়ে এটিকে সংক্ষিপ্ত করুন: "],
    mode: "contract",
    icon: "compress",
  },
] as const;

function shortDate(timestamp: string, language: UiLanguage): string {
  const date = new Date(timestamp);
  if (Number.isNaN(date.getTime())) return "";
  return date.toLocaleDateString(language === "bn" ? "bn-BD" : undefined, { month: "short", day: "numeric" });
}

export function HomePage() {
  const settings = useAppStore((s) => s.settings);
  const history = useAppStore((s) => s.history);
  const tokenUsed = useAppStore((s) => s.tokenUsed);
  const tokenLimit = useAppStore((s) => s.tokenLimit);
  const activeMode = useAppStore((s) => s.activeMode);
  const setActiveMode = useAppStore((s) => s.setActiveMode);
  const setInputText = useAppStore((s) => s.setInputText);
  const navigate = useGuardedNavigate();
  const language = uiLanguageOf(settings);
  const tx = textsIn(language, HOME_TEXT);
  const say = (pair: readonly [string, string]) => localize(language, pair[0], pair[1]);

  const [text, setText] = useState("");
  const [composerMode, setComposerMode] = useState<ComposerMode>("ask");
  const [menuOpen, setMenuOpen] = useState(false);
  const menuArea = useRef<HTMLDivElement>(null);
  const menuButton = useRef<HTMLButtonElement>(null);
  const closeMenu = useCallback(() => {
    setMenuOpen(false);
    menuButton.current?.focus();
  }, []);
  useDismiss(menuOpen, menuArea, closeMenu);
  const field = useRef<HTMLTextAreaElement | null>(null);
  const hint = settings?.voice_primary_language === "english" ? "en" : "bn";

  const dictation = useLiveDictation({
    field,
    value: text,
    onInsert: (value, caret) => {
      setText(value);
      requestAnimationFrame(() => field.current?.setSelectionRange(caret, caret));
    },
    uiLanguage: language,
    languageHint: hint,
  });
  const [phoneticOn, setPhoneticOn] = usePhoneticSwitch("quarlen_dashboard_phonetic_enabled");
  const phonetic = useCaretSuggestions({ field, enabled: phoneticOn, setText });

  const submit = (raw?: string) => {
    const value = (raw ?? dictation.previewValue ?? text).trim();
    if (value === "") return;
    if (dictation.isListening || dictation.isStarting) dictation.stop();
    if (composerMode === "ask") {
      setText("");
      const { createChatThread, sendChatMessage } = useAppStore.getState();
      createChatThread();
      navigate("/chat");
      sendChatMessage(value).catch((error: unknown) => console.error("Could not send the question:", errorText(error)));
    } else {
      setActiveMode(activeMode);
      setInputText(value);
      navigate("/transform");
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const enter = event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing;
    if (enter && (dictation.isListening || dictation.previewValue !== null)) {
      event.preventDefault();
      const spoken = (dictation.previewValue ?? text).trim();
      dictation.stop();
      setText(spoken);
      if (spoken !== "") submit(spoken);
      return;
    }
    if (phonetic.onKeyDown(event) || !enter) return;
    event.preventDefault();
    phonetic.hide();
    submit();
  };

  const summary = monthlySummary(history, tokenUsed, tokenLimit);
  const writeMode = (WRITE_MODES as readonly string[]).includes(activeMode) ? activeMode : "polish";
  const shown = dictation.previewValue ?? text;
  const noKey = settings !== null && settings.groq_api_key.trim() === "";

  return (
    <section data-slot="home-page" className="@container mx-auto flex w-full max-w-4xl flex-col gap-6 p-5 md:p-8">
      {/* Narrow windows have no sidebar: the title bar shows the wordmark, this the way to settings. */}
      <div className="-mb-3 flex justify-end md:hidden">
        <Button variant="ghost" onClick={() => navigate("/settings")} className="text-text-muted">
          <Icon name="settings" size={16} />
          {tx.settings}
        </Button>
      </div>

      {noKey && (
        <button
          type="button"
          onClick={() => navigate("/settings")}
          className="flex items-center gap-3 rounded-xl border border-amber/30 bg-amber/8 px-4 py-3 text-left transition-colors hover:border-amber/50"
        >
          <Icon name="key" size={18} className="text-amber" />
          <span className="min-w-0 flex-1">
            <span className="block text-sm font-medium text-text-main">
              {tx.connectGroqToStart}
            </span>
            <span className="block text-xs text-text-muted">{tx.addYourApiKey}</span>
          </span>
          <Icon name="chevron_right" size={16} className="text-text-subtle" />
        </button>
      )}

      <div>
        <h1 className="font-display text-[2rem] leading-tight font-semibold tracking-tight text-text-main">
          {composerMode === "write"
            ? tx.whatToWrite
            : tx.whatToAsk}
        </h1>
        <p className="mt-1.5 max-w-2xl text-text-muted">
          {composerMode === "write"
            ? tx.startWithARough
            : tx.askAQuestionExplore}
        </p>
      </div>

      <div
        data-slot="composer"
        className="rounded-2xl border border-border-subtle bg-surface-elevated shadow-sm focus-within:border-brand focus-within:ring-2 focus-within:ring-brand-soft"
      >
        <textarea
          ref={field}
          value={shown}
          readOnly={dictation.previewValue !== null}
          onChange={(event) => {
            setText(event.target.value);
            void phonetic.refresh();
          }}
          onKeyDown={onKeyDown}
          onKeyUp={phonetic.onKeyUp}
          onClick={phonetic.onClick}
          onBlur={phonetic.onBlur}
          rows={4}
          aria-label={tx.tovraComposer}
          placeholder={
            composerMode === "write"
              ? tx.describeWhatYouWant
              : tx.askTovraAnything
          }
          className="block w-full resize-none rounded-t-2xl bg-transparent px-4 pt-4 pb-2 text-[15px] leading-relaxed text-text-main outline-none placeholder:text-text-subtle"
        />
        {phonetic.list}
        {dictation.error && <p className="px-4 pb-1 text-xs text-ember">{dictation.error}</p>}
        <div className="flex flex-wrap items-center gap-1.5 px-2.5 pb-2.5">
          <DictationButton dictation={dictation} language={language} />
          <PhoneticSwitch
            on={phoneticOn}
            onChange={setPhoneticOn}
            label={tx.bangla}
            tooltip={tx.phoneticInput}
          />
          {text !== "" && (
            <Button
              variant="ghost"
              size="sm"
              onClick={() => {
                setText("");
                setInputText("");
                phonetic.hide();
                dictation.stop();
              }}
              className="text-text-muted"
            >
              <Icon name="close" size={15} />
              {tx.clear}
            </Button>
          )}
          <div className="ml-auto flex items-center gap-1.5">
            <SegmentedToggle
              size="sm"
              value={composerMode}
              onValueChange={setComposerMode}
              options={[
                { value: "ask", label: tx.ask },
                { value: "write", label: tx.write },
              ]}
            />
            {composerMode === "write" && (
              <div ref={menuArea} className="relative">
                <button
                  ref={menuButton}
                  type="button"
                  aria-haspopup="listbox"
                  aria-expanded={menuOpen}
                  aria-label={tx.writingMode}
                  onClick={() => setMenuOpen((o) => !o)}
                  className="inline-flex items-center gap-1 rounded-lg border border-border-subtle px-2.5 py-1 text-xs text-text-main hover:border-border-strong"
                >
                  {modeLabel(writeMode, language)}
                  <Icon name="expand_more" size={14} />
                </button>
                {menuOpen && (
                  <ul
                    role="listbox"
                    aria-label={tx.writingMode}
                    className="absolute right-0 bottom-full z-20 mb-1 w-56 rounded-xl border border-border-subtle bg-surface-elevated p-1 shadow-xl"
                  >
                    {WRITE_MODES.map((m) => (
                      <li key={m}>
                        <button
                          type="button"
                          role="option"
                          aria-selected={m === writeMode}
                          onClick={() => {
                            setActiveMode(m);
                            setMenuOpen(false);
                          }}
                          className={cn(
                            "flex w-full items-center gap-2 rounded-lg px-2.5 py-1.5 text-left text-[13px]",
                            m === writeMode ? "bg-brand-soft text-text-main" : "text-text-muted hover:bg-surface-highlight",
                          )}
                        >
                          <Icon name={historyIcon(m)} size={15} className="text-brand" />
                          {modeLabel(m, language)}
                        </button>
                      </li>
                    ))}
                  </ul>
                )}
              </div>
            )}
          </div>
        </div>
        <div className="flex flex-wrap items-center justify-between gap-2 border-t border-border-hairline px-4 py-2.5">
          <span className="text-xs text-text-subtle">
            {composerMode === "ask"
              ? tx.pressEnterToChat
              : tx.pressEnterToWrite}
          </span>
          <Button size="lg" disabled={shown.trim() === ""} onClick={() => submit()}>
            {composerMode === "ask" ? tx.askTovra : tx.startWriting}
            <Icon name="arrow_forward" size={15} />
          </Button>
        </div>
      </div>

      <section>
        <h2 className="mb-2 text-xs font-semibold tracking-wide text-text-subtle uppercase">{tx.tryAnIdea}</h2>
        <div className="grid gap-2 @xl:grid-cols-3">
          {IDEAS.map((idea) => (
            <button
              key={idea.mode}
              type="button"
              onClick={() => {
                setComposerMode("write");
                setActiveMode(idea.mode);
                setText(say(idea.text));
                requestAnimationFrame(() => {
                  const el = field.current;
                  if (!el) return;
                  el.focus();
                  el.setSelectionRange(el.value.length, el.value.length);
                });
              }}
              className="flex items-center gap-2.5 rounded-xl border border-border-hairline bg-surface-elevated px-3 py-2.5 text-left text-[13px] text-text-main transition-colors hover:border-border-subtle"
            >
              <span className="flex h-7 w-7 shrink-0 items-center justify-center rounded-lg bg-brand-soft text-brand">
                <Icon name={idea.icon} size={15} />
              </span>
              <span className="min-w-0">{say(idea.title)}</span>
            </button>
          ))}
        </div>
      </section>

      <div className="grid gap-4 @3xl:grid-cols-[minmax(0,1fr)_280px]">
        <section className="min-w-0 rounded-2xl border border-border-hairline bg-surface-elevated p-4">
          <div className="mb-3 flex items-start justify-between gap-3">
            <div className="min-w-0">
              <h2 className="font-medium text-text-main">{tx.recentWork}</h2>
              <p className="text-xs text-text-subtle">
                {tx.continueWhereYouLeft}
              </p>
            </div>
            <button
              type="button"
              onClick={() => navigate("/history")}
              className="shrink-0 text-xs font-medium text-brand hover:text-brand-hover"
            >
              {tx.viewAll}
            </button>
          </div>
          {history.length > 0 ? (
            <ul className="flex flex-col gap-1">
              {history.slice(0, 3).map((entry) => (
                <li key={entry.id}>
                  <button
                    type="button"
                    data-slot="recent-item"
                    onClick={() => {
                      setActiveMode(entry.mode);
                      setInputText(entry.input_text);
                      navigate("/transform");
                    }}
                    className="flex w-full items-center gap-3 rounded-lg px-2 py-2 text-left hover:bg-surface-highlight"
                  >
                    <Icon name={historyIcon(entry.mode)} size={16} className="text-brand" />
                    <span className="min-w-0 flex-1 truncate text-sm text-text-main">{entry.input_text}</span>
                    <span className="shrink-0 text-xs text-text-subtle">{shortDate(entry.timestamp, language)}</span>
                  </button>
                </li>
              ))}
            </ul>
          ) : (
            <div className="flex flex-col items-center gap-2 py-6 text-center">
              <p className="text-sm text-text-muted">{tx.yourTovrasWillCollect}</p>
              <Button size="lg" onClick={() => navigate("/transform")}>
                {say([FIRST_TOVRA.en, FIRST_TOVRA.bn])}
              </Button>
            </div>
          )}
        </section>

        <section data-slot="monthly-summary" className="rounded-2xl border border-border-hairline bg-surface-raised p-4">
          <div className="flex items-center justify-between">
            <h2 className="font-medium text-text-main">{tx.thisMonth}</h2>
            <span className="font-mono text-sm text-brand">{formatNumber(language, summary.percent)}%</span>
          </div>
          <div className="mt-2 h-1.5 overflow-hidden rounded-full bg-surface-sunken">
            <div className="h-full rounded-full bg-brand" style={{ width: `${summary.percent}%` }} />
          </div>
          <dl className="mt-4 grid grid-cols-3 gap-2 text-center">
            {(
              [
                [formatNumber(language, summary.entries), tx.tovras],
                [formatNumber(language, summary.minutesSaved), tx.minutesSaved],
                [formatCompact(summary.characters, language), tx.characters],
              ] as const
            ).map(([value, label]) => (
              <div key={label} className="min-w-0">
                <dt className="order-2 text-[11px] text-text-subtle">{label}</dt>
                <dd className="font-display text-xl font-semibold text-text-main">{value}</dd>
              </div>
            ))}
          </dl>
          <p className="mt-4 border-t border-border-hairline pt-3 text-xs text-text-muted">
            {summary.mostUsed !== null
              ? `${tx.mostUsed}: ${modeLabel(summary.mostUsed, language)}`
              : tx.tokensUsed.replace("{}", formatCompact(tokenUsed, language))}
          </p>
        </section>
      </div>
    </section>
  );
}
