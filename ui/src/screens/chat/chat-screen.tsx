// The chat screen of the dashboard: the open thread's conversation, streamed answers,
// copy, edit and retry, and the question field.
import { Icon } from "../../components/icon";
import { Markdown } from "../../components/markdown";
import { textsIn } from "../../lib/i18n";
import { NEW_CHAT_TITLE } from "../../store/chat-threads";
import { ChatComposer } from "./chat-composer";
import { AssistantLabel, ChatMessages } from "./chat-messages";
import { CHAT_TEXT } from "./chat-texts";
import { useChatScreen } from "./use-chat-screen";

export function ChatScreen() {
  const { language, activeId, title, messages, loading, streaming, editing, listRef, fieldRef, send, api } =
    useChatScreen();
  const tx = textsIn(language, CHAT_TEXT);

  return (
    <section data-slot="chat-screen" className="flex min-h-0 flex-1 flex-col">
      <header className="flex h-12 shrink-0 items-center gap-2 border-b border-border-hairline px-5">
        <Icon name="forum" size={17} className="text-brand" />
        <h1 className="min-w-0 truncate text-[15px] font-semibold">{title === NEW_CHAT_TITLE ? tx.newChat : title}</h1>
      </header>

      <div ref={listRef} data-slot="chat-messages" className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto flex w-full max-w-3xl flex-col gap-5 px-5 py-6">
          {messages.length === 0 && !loading ? (
            <div className="flex flex-col items-center gap-3 py-16 text-center">
              <span className="flex h-12 w-12 items-center justify-center rounded-2xl bg-brand-soft text-brand">
                <Icon name="chat" size={24} />
              </span>
              <h2 className="font-display text-2xl font-semibold tracking-tight">{tx.startARealConversation}</h2>
              <p className="max-w-md text-sm text-text-muted">{tx.useChatToBrainstorm}</p>
            </div>
          ) : (
            // Keyed by thread: another thread starts again from its latest messages.
            <ChatMessages
              key={activeId ?? ""}
              messages={messages}
              editing={editing}
              loading={loading}
              language={language}
              api={api}
              listRef={listRef}
            />
          )}
          {loading && (
            <div data-role="streaming" className="flex flex-col items-start">
              <AssistantLabel language={language} />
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

      <ChatComposer language={language} messages={messages} loading={loading} fieldRef={fieldRef} onSend={send} />
    </section>
  );
}
