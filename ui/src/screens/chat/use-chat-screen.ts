// The chat screen's state: the open thread from the store, the message being edited, the
// scrolling to the newest message, and the actions the rows and the question field call.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { uiLanguageOf } from "../../lib/i18n";
import { useAppStore } from "../../store/app-store";
import { NEW_CHAT_TITLE } from "../../store/chat-threads";
import type { MessageActionsApi } from "./chat-messages";

export function useChatScreen() {
  const language = uiLanguageOf(useAppStore((s) => s.settings));
  const threads = useAppStore((s) => s.chatThreads);
  const activeId = useAppStore((s) => s.activeChatThreadId);
  const messages = useAppStore((s) => s.chatMessages);
  const loading = useAppStore((s) => s.isChatLoading);
  const streaming = useAppStore((s) => s.streamingContent);
  const createChatThread = useAppStore((s) => s.createChatThread);
  const sendChatMessage = useAppStore((s) => s.sendChatMessage);
  const retryLastChatTurn = useAppStore((s) => s.retryLastChatTurn);
  const updateChatMessage = useAppStore((s) => s.updateChatMessage);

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

  const send = useCallback((text: string) => void sendChatMessage(text), [sendChatMessage]);

  // One set of row actions for the screen's life, so that the rows' memo holds.
  const api = useMemo<MessageActionsApi>(
    () => ({
      edit: (index) => setEditing(index),
      cancelEdit: () => setEditing(null),
      saveEdit: (index, text) => {
        updateChatMessage(index, text);
        setEditing(null);
        void retryLastChatTurn();
      },
      retry: () => void retryLastChatTurn(),
    }),
    [updateChatMessage, retryLastChatTurn],
  );

  return { language, activeId, title, messages, loading, streaming, editing, listRef, fieldRef, send, api };
}
