// A conversation that the Quick Ask window hands over to the main window's chat. Windows
// share local storage, so the request travels as a storage event.
import { useEffect } from "react";
import { readStored, writeStored } from "../lib/storage";

export const CHAT_HANDOFF_KEY = "tovk_chat_handoff";

export function requestChatHandoff(threadId: string, now = Date.now()): void {
  writeStored(CHAT_HANDOFF_KEY, JSON.stringify({ id: threadId, at: now }));
}

export function handoffThreadId(raw: string | null): string | null {
  if (!raw) return null;
  try {
    const value: unknown = JSON.parse(raw);
    if (typeof value === "object" && value !== null && typeof (value as { id?: unknown }).id === "string") {
      return (value as { id: string }).id;
    }
  } catch {
    // Not ours.
  }
  return null;
}

// Opens a handed-over thread in this window: `open` selects it and shows the chat.
export function useChatHandoff(open: (threadId: string) => void): void {
  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (event.key !== CHAT_HANDOFF_KEY) return;
      const id = handoffThreadId(event.newValue ?? readStored(CHAT_HANDOFF_KEY));
      if (id) open(id);
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }, [open]);
}
