// The chat screen of the dashboard: the open thread's conversation, streamed answers,
// copy, edit and retry, and the question field.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { Markdown } from "../../components/markdown";
import { textsIn, uiLanguageOf } from "../../lib/i18n";
import type { ChatMessage, UiLanguage } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { NEW_CHAT_TITLE } from "../../store/chat-threads";
import { useCopied } from "../../lib/use-copied";
import { CHAT_TEXT } from "./chat-texts";

const FIELD_MIN_PX = 36;
const FIELD_MAX_PX = 160;

function fitField(field: HTMLTextAreaElement | null) {
  if (!field) return;
  field.style.height = `${FIELD_MIN_PX}px`;
  field.style.height = `${Math.min(FIELD_MAX_PX, Math.max(FIELD_MIN_PX, field.scrollHeight))}px`;
}

function MessageActions({
  language,
  message,
  onEdit,
  onRetry,
}: {
  language: UiLanguage;
  message: ChatMessage;
  onEdit?: () => void;
  onRetry?: () => void;
}) {
  const tx = textsIn(language, CHAT_TEXT);
  const [copied, copy] = useCopied(1500, "Could not copy the message:");
  return (
    <div className="flex gap-0.5 opacity-0 transition-opacity group-hover:opacity-100 group-focus-within:opacity-100">
      <Button variant="ghost" size="sm" className="px-1.5 font-normal" onClick={() => copy("message", message.content)} title={tx.copy}>
        <Icon name={copied === "message" ? "check" : "content_copy"} size={14} />
        <span>{copied === "message" ? tx.copied : tx.copy}</span>
      </Button>
      {onEdit && (
        <Button variant="ghost" size="sm" className="px-1.5 font-normal" onClick={onEdit} title={tx.edit}>
          <Icon name="edit" size={14} />
          <span>{tx.edit}</span>
        </Button>
      )}
      {onRetry && (
        <Button variant="ghost" size="sm" className="px-1.5 font-normal" onClick={onRetry} title={tx.retry}>
          <Icon name="refresh" size={14} />
          <span>{tx.retry}</span>
        </Button>
      )}
    </div>
  );
}

function EditBox({
  language,
  initial,
  onSave,
  onCancel,
}: {
  language: UiLanguage;
  initial: string;
  onSave: (text: string) => void;
  onCancel: () => void;
}) {
  const tx = textsIn(language, CHAT_TEXT);
  const [text, setText] = useState(initial);
  const ref = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    fitField(ref.current);
    ref.current?.focus();
  }, []);
  return (
    <div className="w-full max-w-[72%] rounded-2xl border border-border-strong bg-surface-elevated p-2">
      <textarea
        ref={ref}
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          fitField(e.target);
        }}
        onKeyDown={(e) => {
          if (e.key === "Escape") onCancel();
        }}
        className="block w-full resize-none bg-transparent px-2 py-1.5 text-text-main outline-none"
      />
      <div className="mt-1 flex justify-end gap-2">
        <Button variant="ghost" onClick={onCancel} className="text-sm font-normal text-text-muted">
          {tx.cancel}
        </Button>
        <Button disabled={!text.trim()} onClick={() => onSave(text)} className="text-sm">
          {tx.saveAndRetry}
        </Button>
      </div>
    </div>
  );
}

function AssistantLabel() {
  return (
    <div className="mb-1 flex items-center gap-1.5 text-xs font-semibold text-brand">
      <Icon name="auto_awesome" size={14} />
      Tovra
    </div>
  );
}

export function ChatScreen() {
  const settings = useAppStore((s) => s.settings);
  const language = uiLanguageOf(settings);
  const tx = textsIn(language, CHAT_TEXT);
  const threads = useAppStore((s) => s.chatThreads);
  const activeId = useAppStore((s) => s.activeChatThreadId);
  const messages = useAppStore((s) => s.chatMessages);
  const loading = useAppStore((s) => s.isChatLoading);
  const streaming = useAppStore((s) => s.streamingContent);
  const createChatThread = useAppStore((s) => s.createChatThread);
  const sendChatMessage = useAppStore((s) => s.sendChatMessage);
  const retryLastChatTurn = useAppStore((s) => s.retryLastChatTurn);
  const updateChatMessage = useAppStore((s) => s.updateChatMessage);

  const [draft, setDraft] = useState("");
  const [editing, setEditing] = useState<number | null>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const fieldRef = useRef<HTMLTextAreaElement>(null);

  const active = threads.find((thread) => thread.id === activeId);
  const title = active ? active.title : NEW_CHAT_TITLE;

  useEffect(() => {
    if (!activeId && threads.length === 0) createChatThread();
  }, [activeId, threads.length, createChatThread]);

  useEffect(() => {
    const list = listRef.current;
    if (list) list.scrollTop = list.scrollHeight;
  }, [messages, loading, streaming]);

  useEffect(() => {
    setEditing(null);
    fieldRef.current?.focus();
  }, [activeId]);

  const send = () => {
    const text = draft;
    if (!text.trim()) return;
    setDraft("");
    if (fieldRef.current) fieldRef.current.style.height = `${FIELD_MIN_PX}px`;
    void sendChatMessage(text);
  };

  const lastIndex = messages.length - 1;

  return (
    <section data-slot="chat-screen" className="flex min-h-0 flex-1 flex-col">
      <header className="flex h-12 shrink-0 items-center gap-2 border-b border-border-hairline px-5">
        <Icon name="forum" size={17} className="text-brand" />
        <h1 className="min-w-0 truncate text-[15px] font-semibold">
          {title === NEW_CHAT_TITLE ? tx.newChat : title}
        </h1>
      </header>

      <div ref={listRef} data-slot="chat-messages" className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto flex w-full max-w-3xl flex-col gap-5 px-5 py-6">
          {messages.length === 0 && !loading ? (
            <div className="flex flex-col items-center gap-3 py-16 text-center">
              <span className="flex h-12 w-12 items-center justify-center rounded-2xl bg-brand-soft text-brand">
                <Icon name="chat" size={24} />
              </span>
              <h2 className="font-display text-2xl font-semibold tracking-tight">
                {tx.startARealConversation}
              </h2>
              <p className="max-w-md text-sm text-text-muted">
                {tx.useChatToBrainstorm}
              </p>
            </div>
          ) : (
            messages.map((message, index) =>
              message.role === "user" ? (
                <div key={index} data-role="user" className="group flex flex-col items-end gap-1">
                  {editing === index ? (
                    <EditBox
                      language={language}
                      initial={message.content}
                      onCancel={() => setEditing(null)}
                      onSave={(text) => {
                        updateChatMessage(index, text);
                        setEditing(null);
                        void retryLastChatTurn();
                      }}
                    />
                  ) : (
                    <>
                      <div className="max-w-[72%] rounded-2xl rounded-br-md bg-surface-raised px-4 py-2.5 text-text-main">
                        <Markdown flavor="plain" text={message.content} />
                      </div>
                      <MessageActions
                        language={language}
                        message={message}
                        onEdit={loading ? undefined : () => setEditing(index)}
                      />
                    </>
                  )}
                </div>
              ) : (
                <div key={index} data-role="assistant" className="group flex flex-col items-start gap-1">
                  <AssistantLabel />
                  <Markdown flavor="plain" text={message.content} className="w-full text-text-main" />
                  <MessageActions
                    language={language}
                    message={message}
                    onRetry={index === lastIndex && !loading ? () => void retryLastChatTurn() : undefined}
                  />
                </div>
              ),
            )
          )}
          {loading && (
            <div data-role="streaming" className="flex flex-col items-start">
              <AssistantLabel />
              {streaming ? (
                <div className="tovk-streaming w-full text-text-main">
                  <Markdown flavor="plain" text={streaming} />
                </div>
              ) : (
                <span role="status" aria-label={tx.tovraIsAnswering} className="flex gap-1 py-2">
                  {[0, 150, 300].map((delay) => (
                    <span key={delay} className="h-2 w-2 animate-pulse rounded-full bg-text-subtle" style={{ animationDelay: `${delay}ms` }} />
                  ))}
                </span>
              )}
            </div>
          )}
        </div>
      </div>

      <div className="shrink-0 px-5 pb-4">
        <div className="mx-auto w-full max-w-3xl">
          <div className="rounded-2xl border border-border-subtle bg-surface-elevated p-2 shadow-sm focus-within:border-border-strong">
            <textarea
              id="chat-page-input"
              ref={fieldRef}
              rows={1}
              value={draft}
              placeholder={tx.messageTovraAi}
              onChange={(e) => {
                setDraft(e.target.value);
                fitField(e.target);
              }}
              onKeyDown={(e) => {
                if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
                  e.preventDefault();
                  send();
                }
              }}
              style={{ height: FIELD_MIN_PX }}
              className="block w-full resize-none bg-transparent px-2 py-2 leading-5 text-text-main outline-none placeholder:text-text-subtle"
            />
            <div className="mt-1 flex items-center gap-2">
              <Button variant="ghost" size="icon" title={tx.attachmentsComingSoon} aria-label={tx.attachmentsComingSoon}>
                <Icon name="add" size={17} />
              </Button>
              <span className="ml-auto text-xs font-medium text-text-subtle">Tovra AI</span>
              {loading ? (
                <span role="status" aria-label={tx.answering} className="flex h-8 w-8 items-center justify-center text-brand">
                  <Icon name="progress_activity" size={17} className="animate-spin" />
                </span>
              ) : (
                <Button size="icon" onClick={send} disabled={!draft.trim()} aria-label={tx.send} className="disabled:opacity-40">
                  <Icon name="arrow_upward" size={17} />
                </Button>
              )}
            </div>
          </div>
          <p className="mt-1.5 text-center text-[11px] text-text-subtle">
            {tx.enterToSendShift}
          </p>
        </div>
      </div>
    </section>
  );
}
