// The question field and its send button. The draft lives here, not in the screen, so that
// a key re-renders this box only and never the messages above it.
import { useState, type RefObject } from "react";
import { Icon } from "../../components/icon";
import { ConversationCutNote, MessageCutNote } from "../../components/message-cut-note";
import { Button } from "../../components/ui/button";
import { textsIn } from "../../lib/i18n";
import type { ChatMessage, UiLanguage } from "../../lib/records";
import { CHAT_TEXT } from "./chat-texts";
import { FIELD_MIN_PX, fitField } from "./chat-field";

export function ChatComposer({
  language,
  messages,
  loading,
  fieldRef,
  onSend,
}: {
  language: UiLanguage;
  messages: readonly ChatMessage[];
  loading: boolean;
  fieldRef: RefObject<HTMLTextAreaElement | null>;
  onSend: (text: string) => void;
}) {
  const tx = textsIn(language, CHAT_TEXT);
  const [draft, setDraft] = useState("");

  const send = () => {
    if (!draft.trim()) return;
    onSend(draft);
    setDraft("");
    if (fieldRef.current) fieldRef.current.style.height = `${FIELD_MIN_PX}px`;
  };

  return (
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
            <span className="ml-auto text-xs font-medium text-text-subtle">{tx.tovraAi}</span>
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
        <ConversationCutNote messages={messages} language={language} className="mt-1.5 justify-center" />
        <MessageCutNote text={draft} language={language} className="mt-1.5 justify-center" />
        <p className="mt-1.5 text-center text-[11px] text-text-subtle">{tx.enterToSendShift}</p>
      </div>
    </div>
  );
}
