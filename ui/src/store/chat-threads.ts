// The chat thread list kept in local storage. Pure helpers; the store saves through them.
import type { ChatMessage } from "../lib/records";

export interface ChatThread {
  id: string;
  title: string;
  createdAt: string;
  updatedAt: string;
  pinned: boolean;
  messages: ChatMessage[];
}

const TITLE_LIMIT = 48;

export function threadTitle(messages: readonly ChatMessage[]): string {
  const first = messages.find((m) => m.role === "user");
  const text = first ? String(first.content).trim() : "";
  if (!text) return "New chat";
  const chars = Array.from(text);
  if (chars.length <= TITLE_LIMIT) return text;
  return `${chars.slice(0, TITLE_LIMIT).join("").trimEnd()}…`;
}

export function newThreadId(now: number, random: () => number = Math.random): string {
  const suffix = random().toString(36).slice(2, 8);
  return `chat-${now}-${suffix}`;
}

function isMessage(value: unknown): value is ChatMessage {
  return (
    typeof value === "object" &&
    value !== null &&
    typeof (value as ChatMessage).role === "string" &&
    typeof (value as ChatMessage).content === "string"
  );
}

function text(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

// Pinned first, then the most recently updated.
export function sortThreads(threads: ChatThread[]): ChatThread[] {
  return [...threads].sort((a, b) => {
    if (a.pinned !== b.pinned) return a.pinned ? -1 : 1;
    return Date.parse(b.updatedAt) - Date.parse(a.updatedAt) || 0;
  });
}

// Reads the stored list: entries without a messages array are dropped, missing fields are
// filled. Anything unreadable gives an empty list.
export function parseThreads(
  raw: string | null,
  activeRaw: string | null,
  nowIso: string,
): { threads: ChatThread[]; activeId: string | null } {
  if (!raw) return { threads: [], activeId: null };
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return { threads: [], activeId: null };
  }
  if (!Array.isArray(parsed)) return { threads: [], activeId: null };
  const threads: ChatThread[] = [];
  for (const entry of parsed) {
    if (typeof entry !== "object" || entry === null) continue;
    const e = entry as Record<string, unknown>;
    if (!Array.isArray(e.messages) || typeof e.id !== "string") continue;
    const messages = e.messages.filter(isMessage);
    const created = text(e.createdAt);
    const updated = text(e.updatedAt);
    threads.push({
      id: e.id,
      title: text(e.title) ?? threadTitle(messages),
      createdAt: created ?? updated ?? nowIso,
      updatedAt: updated ?? created ?? nowIso,
      pinned: e.pinned === true,
      messages,
    });
  }
  const sorted = sortThreads(threads);
  const activeId =
    activeRaw && sorted.some((t) => t.id === activeRaw) ? activeRaw : (sorted[0]?.id ?? null);
  return { threads: sorted, activeId };
}
