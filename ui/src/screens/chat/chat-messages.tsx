// The open thread's messages. Each row re-renders only when its own message or state
// changes, and a long thread shows its latest messages first and the older ones as the
// reader scrolls up to them.
import { memo, startTransition, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { Icon } from "../../components/icon";
import { Markdown } from "../../components/markdown";
import { MessageCutNote } from "../../components/message-cut-note";
import { Button } from "../../components/ui/button";
import { textsIn } from "../../lib/i18n";
import type { ChatMessage, UiLanguage } from "../../lib/records";
import { useCopied } from "../../lib/use-copied";
import { fitField, firstShown, TAIL_FIRST, TAIL_STEP } from "./chat-field";
import { CHAT_TEXT } from "./chat-texts";

export interface MessageActionsApi {
  edit: (index: number) => void;
  cancelEdit: () => void;
  saveEdit: (index: number, text: string) => void;
  retry: () => void;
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

export function AssistantLabel({ language }: { language: UiLanguage }) {
  return (
    <div className="mb-1 flex items-center gap-1.5 text-xs font-semibold text-brand">
      <Icon name="auto_awesome" size={14} />
      {textsIn(language, CHAT_TEXT).assistant}
    </div>
  );
}

const MessageRow = memo(function MessageRow({
  message,
  index,
  editing,
  canEdit,
  canRetry,
  language,
  api,
}: {
  message: ChatMessage;
  index: number;
  editing: boolean;
  canEdit: boolean;
  canRetry: boolean;
  language: UiLanguage;
  api: MessageActionsApi;
}) {
  if (message.role !== "user")
    return (
      <div data-role="assistant" className="group flex flex-col items-start gap-1">
        <AssistantLabel language={language} />
        <Markdown flavor="plain" text={message.content} className="w-full text-text-main" />
        <MessageActions language={language} message={message} onRetry={canRetry ? api.retry : undefined} />
      </div>
    );
  return (
    <div data-role="user" className="group flex flex-col items-end gap-1">
      {editing ? (
        <EditBox
          language={language}
          initial={message.content}
          onCancel={api.cancelEdit}
          onSave={(text) => api.saveEdit(index, text)}
        />
      ) : (
        <>
          <div className="max-w-[72%] rounded-2xl rounded-br-md bg-surface-raised px-4 py-2.5 text-text-main">
            <Markdown flavor="plain" text={message.content} />
          </div>
          <MessageCutNote text={message.content} language={language} className="max-w-[72%]" />
          <MessageActions language={language} message={message} onEdit={canEdit ? () => api.edit(index) : undefined} />
        </>
      )}
    </div>
  );
});

// Older messages join the list when the reader reaches the oldest one shown (or presses the
// button that stands there), and the view stays on the message that was in sight.
function useTail(count: number, listRef: RefObject<HTMLDivElement | null>) {
  const [shown, setShown] = useState(TAIL_FIRST);
  const sentinel = useRef<HTMLButtonElement>(null);
  const fromBottom = useRef<number | null>(null);
  const first = firstShown(count, shown);

  const more = () => {
    const list = listRef.current;
    if (list) fromBottom.current = list.scrollHeight - list.scrollTop;
    // A transition: the older messages render in slices between frames.
    startTransition(() => setShown((n) => n + TAIL_STEP));
  };
  const moreRef = useRef(more);
  moreRef.current = more;

  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list || fromBottom.current === null) return;
    list.scrollTop = list.scrollHeight - fromBottom.current;
    fromBottom.current = null;
  }, [shown, listRef]);

  useEffect(() => {
    const target = sentinel.current;
    if (first === 0 || !target || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) moreRef.current();
      },
      { root: listRef.current, rootMargin: "200px 0px 0px 0px" },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [first, listRef]);

  return { first, sentinel, more };
}

export function ChatMessages({
  messages,
  editing,
  loading,
  language,
  api,
  listRef,
}: {
  messages: readonly ChatMessage[];
  editing: number | null;
  loading: boolean;
  language: UiLanguage;
  api: MessageActionsApi;
  listRef: RefObject<HTMLDivElement | null>;
}) {
  const tx = textsIn(language, CHAT_TEXT);
  const { first, sentinel, more } = useTail(messages.length, listRef);
  const lastIndex = messages.length - 1;
  return (
    <>
      {first > 0 && (
        <Button ref={sentinel} variant="ghost" size="sm" onClick={more} className="self-center">
          <Icon name="expand_less" size={14} />
          {tx.earlier}
        </Button>
      )}
      {messages.slice(first).map((message, offset) => {
        const index = first + offset;
        return (
          <MessageRow
            key={index}
            message={message}
            index={index}
            editing={editing === index}
            canEdit={!loading}
            canRetry={index === lastIndex && !loading}
            language={language}
            api={api}
          />
        );
      })}
    </>
  );
}
