// Quick Ask: a short question answered whole, with follow-ups. Shown in its own floating
// window and, embedded, beside the dashboard's screens.
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { DictationLanguageToggle } from "../../components/dictation-language-toggle";
import { Markdown } from "../../components/markdown";
import { ConversationCutNote, MessageCutNote } from "../../components/message-cut-note";
import { PhoneticSwitch } from "../../components/phonetic-switch";
import { cn } from "../../lib/cn";
import { formatNumber, textsIn } from "../../lib/i18n";
import type { ChatMessage, UiLanguage } from "../../lib/records";
import { lengthShare } from "./quick-ask-logic";
import { QUICK_ASK_TEXT } from "./quick-ask-texts";
import { useQuickAsk, type QuickAskState } from "./use-quick-ask";

type Tx = ReturnType<typeof textsIn<typeof QUICK_ASK_TEXT>>;

function Dots({ label }: { label: string }) {
  return (
    <span role="status" aria-label={label} className="flex gap-1 py-1.5">
      {[0, 150, 300].map((delay) => (
        <span key={delay} className="h-1.5 w-1.5 animate-bounce rounded-full bg-text-subtle" style={{ animationDelay: `${delay}ms` }} />
      ))}
    </span>
  );
}

function Conversation({ messages, language }: { messages: ChatMessage[]; language: UiLanguage }) {
  return (
    <>
      {messages.map((message, index) =>
        message.role === "user" ? (
          <div key={index} data-role="user" className="flex flex-col items-end gap-1">
            <p className="max-w-[85%] whitespace-pre-wrap rounded-2xl rounded-br-md bg-brand-soft px-3.5 py-2 text-text-main">
              {message.content}
            </p>
            <MessageCutNote text={message.content} language={language} className="max-w-[85%]" />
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

function AskField({ state, placeholder, big, t }: { state: QuickAskState; placeholder: string; big: boolean; t: Tx }) {
  const { loading, phonetic } = state;
  return (
    <div className="flex flex-col gap-1">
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
        {/* One line that takes a paste of any length: WebKit keeps only the first 524,288
            characters of an <input>. Enter sends, and no key breaks the line. */}
        <textarea
          ref={state.fieldRef}
          data-slot="quick-ask-input"
          rows={1}
          wrap="off"
          value={state.shownValue}
          disabled={loading}
          placeholder={placeholder}
          aria-label={placeholder}
          onChange={(e) => state.onFieldChange(e.target.value)}
          onKeyDown={state.onFieldKey}
          onKeyUp={phonetic.onKeyUp}
          onClick={phonetic.onClick}
          onBlur={phonetic.onBlur}
          className={cn(
            "min-w-0 flex-1 resize-none overflow-hidden bg-transparent whitespace-pre text-text-main outline-none placeholder:text-text-subtle disabled:opacity-60",
            big && "text-[15px]",
          )}
        />
        {state.draft.trim() && !loading && (
          <Button size="sm" onClick={state.send} className="rounded-lg">
            <Icon name="send" size={13} />
            {t.ask}
          </Button>
        )}
      </div>
      <ConversationCutNote messages={state.messages} language={state.language} className="px-1" />
      <MessageCutNote text={state.draft} language={state.language} className="px-1" />
    </div>
  );
}

function ToolRow({ state, embedded, t }: { state: QuickAskState; embedded: boolean; t: Tx }) {
  const { dictation } = state;
  return (
    <div data-slot="quick-ask-tools" className="flex flex-wrap items-center gap-1 text-xs">
      <Button
        variant="ghost"
        size="sm"
        onClick={dictation.toggle}
        aria-pressed={state.dictating}
        className="gap-1.5 px-2 font-normal aria-pressed:bg-brand-soft aria-pressed:text-brand"
      >
        <Icon name="mic" size={14} className={cn(dictation.isListening && "animate-pulse")} />
        {dictation.isStarting ? t.starting : dictation.isListening ? t.listening : t.dictate}
      </Button>
      <DictationLanguageToggle
        language={state.language}
        className="[&>button]:px-2 [&>button]:py-0.5 [&>button]:text-[11px]"
      />
      <PhoneticSwitch
        on={state.phoneticOn}
        onChange={state.setPhoneticOn}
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
}

function StatusRow({ state, t }: { state: QuickAskState; t: Tx }) {
  const last = state.messages.at(-1);
  const characters = last ? last.content.length : 0;
  return (
    <div data-slot="quick-ask-status" className="flex flex-wrap items-center gap-2 text-xs text-text-subtle">
      <span>
        {formatNumber(state.language, characters)} {t.characters}
      </span>
      <span className="h-1 w-16 overflow-hidden rounded-full bg-surface-sunken">
        <span className="block h-full bg-brand" style={{ width: `${lengthShare(characters)}%` }} />
      </span>
      <span className="ml-auto flex items-center gap-1">
        <Button variant="ghost" size="sm" className="px-2 font-normal" onClick={state.clear}>
          {t.clear}
        </Button>
        <Button variant="ghost" size="sm" className="gap-1.5 px-2 font-normal" onClick={state.fullChat} disabled={state.loading}>
          {t.fullChat}
          <kbd className="flex items-center gap-0.5 rounded border border-border-subtle px-1 font-mono text-[10px]">
            <Icon name="keyboard_command_key" size={10} />J
          </kbd>
        </Button>
      </span>
    </div>
  );
}

export function QuickAsk({ embedded = false }: { embedded?: boolean }) {
  const state = useQuickAsk(embedded);
  const t = textsIn(state.language, QUICK_ASK_TEXT);
  const { messages, loading, scroll } = state;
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
      {state.phonetic.list}
      {embedded && (
        <h2 className="mb-2 flex items-center gap-1.5 text-sm font-semibold">
          <Icon name="bolt" size={15} className="text-brand" />
          {t.title}
        </h2>
      )}
      {messages.length === 0 ? (
        <div className={cn("flex flex-col gap-2", embedded ? "" : "my-auto")}>
          <AskField state={state} placeholder={t.firstPlaceholder} big t={t} />
          <ToolRow state={state} embedded={embedded} t={t} />
        </div>
      ) : (
        <>
          {!embedded && (
            <div className="flex justify-end">
              <Button variant="ghost" size="icon" className="size-7" onClick={state.hide} aria-label={t.close} title={t.close}>
                <Icon name="close" size={16} />
              </Button>
            </div>
          )}
          <div
            ref={scroll.ref}
            onScroll={scroll.onScroll}
            data-slot="quick-ask-messages"
            className="min-h-0 flex-1 space-y-3 overflow-y-auto py-2 pr-1"
          >
            <Conversation messages={messages} language={state.language} />
            {loading && messages.at(-1)?.role === "user" && <Dots label={t.waiting} />}
          </div>
          <div className="mt-2 flex flex-col gap-2">
            <AskField state={state} placeholder={t.followUpPlaceholder} big={false} t={t} />
            <StatusRow state={state} t={t} />
            <ToolRow state={state} embedded={embedded} t={t} />
          </div>
        </>
      )}
    </Root>
  );
}

// The panel beside the dashboard's screens.
export function EmbeddedQuickAsk() {
  return <QuickAsk embedded />;
}
