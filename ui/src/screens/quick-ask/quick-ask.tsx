// Quick Ask: a short question answered whole, with follow-ups. Shown in its own floating
// window and, embedded, beside the dashboard's screens.
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { SegmentedToggle } from "../../components/ui/segmented-toggle";
import { Markdown } from "../../components/markdown";
import { cn } from "../../lib/cn";
import { formatNumber, textsIn, uiLanguageOf } from "../../lib/i18n";
import { errorText, invoke, windowAction } from "../../lib/native";
import type { ChatMessage } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { useLiveDictation } from "../dictation/use-live-dictation";
import { PhoneticSwitch, usePhoneticSwitch } from "../phonetic/phonetic-switch";
import { useCaretSuggestions } from "../phonetic/use-phonetic-field";
import { requestChatHandoff } from "../chat/handoff";
import { useFollowScroll } from "./follow-scroll";
import { QUICK_ASK_TEXT } from "./quick-ask-texts";

const LENGTH_SCALE = 2000;

// The share of the length bar a message of `characters` fills, in per cent.
export function lengthShare(characters: number): number {
  return Math.min(100, (characters / LENGTH_SCALE) * 100);
}

function Dots({ label }: { label: string }) {
  return (
    <span role="status" aria-label={label} className="flex gap-1 py-1.5">
      {[0, 150, 300].map((delay) => (
        <span key={delay} className="h-1.5 w-1.5 animate-bounce rounded-full bg-text-subtle" style={{ animationDelay: `${delay}ms` }} />
      ))}
    </span>
  );
}

function Conversation({ messages }: { messages: ChatMessage[] }) {
  return (
    <>
      {messages.map((message, index) =>
        message.role === "user" ? (
          <div key={index} data-role="user" className="flex justify-end">
            <p className="max-w-[85%] whitespace-pre-wrap rounded-2xl rounded-br-md bg-brand-soft px-3.5 py-2 text-text-main">
              {message.content}
            </p>
          </div>
        ) : (
          <div key={index} data-role="assistant" className="flex flex-col items-start">
            <span className="mb-0.5 flex items-center gap-1 text-xs font-semibold text-brand">
              <Icon name="auto_awesome" size={13} />
              Tovra
            </span>
            <Markdown text={message.content} className="w-full text-text-main" />
          </div>
        ),
      )}
    </>
  );
}

export function QuickAsk({ embedded = false }: { embedded?: boolean }) {
  const settings = useAppStore((s) => s.settings);
  const language = uiLanguageOf(settings);
  const t = textsIn(language, QUICK_ASK_TEXT);
  const messages = useAppStore((s) => s.quickAskMessages);
  const loading = useAppStore((s) => s.isQuickAskLoading);
  const submitQuickAsk = useAppStore((s) => s.submitQuickAsk);
  const clearQuickAsk = useAppStore((s) => s.clearQuickAsk);
  const continueInChat = useAppStore((s) => s.continueInChat);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const navigate = useNavigate();

  const [draft, setDraft] = useState("");
  const fieldRef = useRef<HTMLInputElement>(null);
  const english = settings?.voice_primary_language === "english";
  const dictation = useLiveDictation({
    field: fieldRef,
    value: draft,
    onInsert: (value, caret) => {
      setDraft(value);
      requestAnimationFrame(() => fieldRef.current?.setSelectionRange(caret, caret));
    },
    uiLanguage: language,
    languageHint: english ? "en" : "bn",
  });
  const [phoneticOn, setPhoneticOn] = usePhoneticSwitch("quarlen_quickask_phonetic_enabled");
  const phonetic = useCaretSuggestions({ field: fieldRef, enabled: phoneticOn, setText: setDraft });
  const { ref: listRef, onScroll, follow } = useFollowScroll<HTMLDivElement>([messages, loading]);

  const hasConversation = messages.length > 0;
  const dictating = dictation.isListening || dictation.isStarting;

  // The field takes the focus again when a request ends or a message arrives. The panel
  // beside the dashboard leaves the focus where it is when it appears.
  const mounted = useRef(false);
  useEffect(() => {
    const first = !mounted.current;
    mounted.current = true;
    if (loading || (embedded && first)) return;
    const frame = requestAnimationFrame(() => fieldRef.current?.focus({ preventScroll: true }));
    return () => cancelAnimationFrame(frame);
  }, [loading, messages.length, embedded]);

  const hide = () => {
    if (embedded) return;
    phonetic.hide();
    void windowAction("hide").catch(() => {});
  };

  // Escape hides the window; so does losing the focus, unless the user asked otherwise or
  // is dictating.
  const closeOnBlur = settings?.quick_ask_close_on_blur !== false;
  const dictatingRef = useRef(dictating);
  dictatingRef.current = dictating;
  useEffect(() => {
    if (embedded) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        hide();
      }
    };
    const onBlur = () => {
      if (closeOnBlur && !dictatingRef.current) hide();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("blur", onBlur);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [embedded, closeOnBlur]);

  const send = () => {
    const text = draft.trim();
    if (!text || loading) return;
    follow();
    setDraft("");
    phonetic.hide();
    void submitQuickAsk(text);
  };

  const fullChat = () => {
    if (loading || !hasConversation) return;
    const id = continueInChat();
    if (!id) return;
    if (embedded) {
      void navigate("/chat");
      return;
    }
    // The floating window stays Quick Ask; the conversation goes on in the main window.
    requestChatHandoff(id);
    invoke("open_main_dashboard")
      .then(() => windowAction("hide"))
      .catch((error: unknown) => console.error("Could not open the chat:", errorText(error)));
  };

  // Ctrl+J (or Cmd+J) continues in the full chat; the dashboard has its own Ctrl+J.
  const fullChatRef = useRef(fullChat);
  fullChatRef.current = fullChat;
  useEffect(() => {
    if (embedded) return;
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "j") {
        event.preventDefault();
        fullChatRef.current();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [embedded]);

  const onFieldKey = (event: React.KeyboardEvent<HTMLInputElement>) => {
    const enter = event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing;
    const dictatingPhrase = dictation.isListening || dictation.interimText;
    if (!(enter && dictatingPhrase) && phonetic.onKeyDown(event)) return;
    if (!enter) return;
    event.preventDefault();
    if (dictatingPhrase) {
      const phrase = (dictation.previewValue ?? draft).trim();
      dictation.stop();
      if (phrase && !loading) {
        follow();
        setDraft("");
        void submitQuickAsk(phrase);
      }
      return;
    }
    send();
  };

  const shownValue = dictation.previewValue ?? draft;
  const last = messages.at(-1);
  const characters = last ? last.content.length : 0;

  const field = (placeholder: string, big: boolean) => (
    <div
      className={cn(
        "flex items-center gap-2 rounded-xl border border-border-subtle bg-surface-elevated px-3 focus-within:border-border-strong",
        big ? "h-12" : "h-10",
      )}
    >
      {big && (
        <Icon
          name={loading ? "progress_activity" : "search"}
          size={18}
          className={cn("shrink-0 text-text-subtle", loading && "animate-spin text-brand")}
        />
      )}
      <input
        ref={fieldRef}
        data-slot="quick-ask-input"
        value={shownValue}
        disabled={loading}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(e) => {
          setDraft(e.target.value);
          void phonetic.refresh();
        }}
        onKeyDown={onFieldKey}
        onKeyUp={phonetic.onKeyUp}
        onClick={phonetic.onClick}
        onBlur={phonetic.onBlur}
        className={cn(
          "min-w-0 flex-1 bg-transparent text-text-main outline-none placeholder:text-text-subtle disabled:opacity-60",
          big && "text-[15px]",
        )}
      />
      {draft.trim() && !loading && (
        <Button size="sm" onClick={send} className="rounded-lg">
          <Icon name="send" size={13} />
          {t.ask}
        </Button>
      )}
    </div>
  );

  const toolRow = (
    <div data-slot="quick-ask-tools" className="flex flex-wrap items-center gap-1 text-xs">
      <Button
        variant="ghost"
        size="sm"
        onClick={dictation.toggle}
        aria-pressed={dictating}
        className="gap-1.5 px-2 font-normal aria-pressed:bg-brand-soft aria-pressed:text-brand"
      >
        <Icon name="mic" size={14} className={cn(dictation.isListening && "animate-pulse")} />
        {dictation.isStarting ? t.starting : dictation.isListening ? t.listening : t.dictate}
      </Button>
      <SegmentedToggle
        aria-label={t.dictationLanguage}
        size="sm"
        value={english ? "english" : "bangla"}
        onValueChange={(value) =>
          void updateSettings({ voice_primary_language: value }).catch((error: unknown) =>
            console.error("Could not save the dictation language:", errorText(error)),
          )
        }
        className="[&>button]:px-2 [&>button]:py-0.5 [&>button]:text-[11px]"
        options={[
          { value: "bangla", label: "বাং", title: t.dictateInBangla },
          { value: "english", label: "EN", title: t.dictateInEnglish },
        ]}
      />
      <PhoneticSwitch
        on={phoneticOn}
        onChange={setPhoneticOn}
        label={t.bangla}
        tooltip={t.phonetic}
        className="h-7 px-2 py-0"
      />
      {dictation.error && <span className="text-ember">{dictation.error}</span>}
      {!embedded && (
        <span className="ml-auto flex items-center gap-1.5 text-text-subtle">
          {t.quickActions}
          <kbd className="rounded border border-border-subtle px-1 font-mono text-[10px]">Ctrl+K</kbd>
        </span>
      )}
    </div>
  );

  const Root = embedded ? "section" : "main";
  return (
    <Root
      data-slot={embedded ? "quick-ask-panel" : "screen"}
      data-window={embedded ? undefined : "quick-ask"}
      className={cn(
        "flex min-h-0 flex-col text-text-main",
        embedded
          ? "h-full border-l border-border-hairline bg-surface-raised p-3"
          : "m-3 h-[calc(100vh-24px)] overflow-hidden rounded-2xl border border-border-subtle bg-surface-base p-4 shadow-xl",
      )}
    >
      {phonetic.list}
      {embedded && (
        <h2 className="mb-2 flex items-center gap-1.5 text-sm font-semibold">
          <Icon name="bolt" size={15} className="text-brand" />
          {t.title}
        </h2>
      )}
      {!hasConversation ? (
        <div className={cn("flex flex-col gap-2", embedded ? "" : "my-auto")}>
          {field(t.firstPlaceholder, true)}
          {toolRow}
        </div>
      ) : (
        <>
          {!embedded && (
            <div className="flex justify-end">
              <Button variant="ghost" size="icon" className="size-7" onClick={hide} aria-label={t.close} title={t.close}>
                <Icon name="close" size={16} />
              </Button>
            </div>
          )}
          <div
            ref={listRef}
            onScroll={onScroll}
            data-slot="quick-ask-messages"
            className="min-h-0 flex-1 space-y-3 overflow-y-auto py-2 pr-1"
          >
            <Conversation messages={messages} />
            {loading && last?.role === "user" && <Dots label={t.waiting} />}
          </div>
          <div className="mt-2 flex flex-col gap-2">
            {field(t.followUpPlaceholder, false)}
            <div data-slot="quick-ask-status" className="flex flex-wrap items-center gap-2 text-xs text-text-subtle">
              <span>
                {formatNumber(language, characters)} {t.characters}
              </span>
              <span className="h-1 w-16 overflow-hidden rounded-full bg-surface-sunken">
                <span className="block h-full bg-brand" style={{ width: `${lengthShare(characters)}%` }} />
              </span>
              <span className="ml-auto flex items-center gap-1">
                <Button variant="ghost" size="sm" className="px-2 font-normal" onClick={clearQuickAsk}>
                  {t.clear}
                </Button>
                <Button variant="ghost" size="sm" className="gap-1.5 px-2 font-normal" onClick={fullChat} disabled={loading}>
                  {t.fullChat}
                  <kbd className="flex items-center gap-0.5 rounded border border-border-subtle px-1 font-mono text-[10px]">
                    <Icon name="keyboard_command_key" size={10} />J
                  </kbd>
                </Button>
              </span>
            </div>
            {toolRow}
          </div>
        </>
      )}
    </Root>
  );
}
