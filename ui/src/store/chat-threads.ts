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

export const NEW_CHAT_TITLE = "New chat";
const TITLE_LIMIT = 48; // UTF-16 code units

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

// The first user message, trimmed, cut at 48 UTF-16 units. A cut through a surrogate pair
// drops the pair's first half rather than leave half a character in the title.
export function threadTitle(messages: readonly ChatMessage[]): string {
  const first = messages.find((m) => m.role === "user");
  const text = first ? String(first.content).trim() : "";
  if (!text) return NEW_CHAT_TITLE;
  if (text.length <= TITLE_LIMIT) return text;
  let cut = text.slice(0, TITLE_LIMIT);
  if (isHighSurrogate(cut.charCodeAt(cut.length - 1))) cut = cut.slice(0, -1);
  return `${cut.trimEnd()}…`;
}

// "chat-" + milliseconds + "-" + up to six base-36 digits of a random fraction.
export function newThreadId(now: number, random: () => number = Math.random): string {
  const suffix = random().toString(36).split(".")[1]?.slice(0, 6) ?? "";
  return `chat-${now}-${suffix}`;
}

export function newThread(
  messages: ChatMessage[],
  now: number,
  random: () => number = Math.random,
): ChatThread {
  const iso = new Date(now).toISOString();
  return {
    id: newThreadId(now, random),
    title: threadTitle(messages),
    createdAt: iso,
    updatedAt: iso,
    pinned: false,
    messages,
  };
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

function timeOf(iso: string): number {
  const t = Date.parse(iso);
  return Number.isNaN(t) ? 0 : t;
}

// Pinned first, then the most recently updated.
export function sortThreads(threads: ChatThread[]): ChatThread[] {
  return [...threads].sort((a, b) => {
    if (a.pinned !== b.pinned) return a.pinned ? -1 : 1;
    return timeOf(b.updatedAt) - timeOf(a.updatedAt);
  });
}

// Reads the stored array, unsorted: entries without an id or a messages array are dropped,
// missing fields are filled. Anything unreadable gives an empty list.
export function readThreadList(raw: string | null, nowIso: string): ChatThread[] {
  if (!raw) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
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
  return threads;
}

// The list as a window loads it: read, sorted, and the open thread picked.
export function parseThreads(
  raw: string | null,
  activeRaw: string | null,
  nowIso: string,
): { threads: ChatThread[]; activeId: string | null } {
  const sorted = sortThreads(readThreadList(raw, nowIso));
  const activeId =
    activeRaw && sorted.some((t) => t.id === activeRaw) ? activeRaw : (sorted[0]?.id ?? null);
  return { threads: sorted, activeId };
}

// Deleted thread ids with the time of deletion, so that a window still holding a deleted
// thread does not write it back. Only the newest are kept.
export type Tombstones = Record<string, string>;
const TOMBSTONE_LIMIT = 500;

export function readTombstones(raw: string | null): Tombstones {
  if (!raw) return {};
  try {
    const parsed: unknown = JSON.parse(raw);
    if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return {};
    const out: Tombstones = {};
    for (const [id, at] of Object.entries(parsed)) if (typeof at === "string") out[id] = at;
    return out;
  } catch {
    return {};
  }
}

export function mergeTombstones(a: Tombstones, b: Tombstones): Tombstones {
  const all = { ...a };
  for (const [id, at] of Object.entries(b)) if (!all[id] || timeOf(at) > timeOf(all[id])) all[id] = at;
  const entries = Object.entries(all);
  if (entries.length <= TOMBSTONE_LIMIT) return all;
  entries.sort((x, y) => timeOf(y[1]) - timeOf(x[1]));
  return Object.fromEntries(entries.slice(0, TOMBSTONE_LIMIT));
}

// This window's list merged with what another window stored since: one entry per id, the
// later updatedAt winning (this window's on a tie), deleted ids left out. Threads only
// this window has keep their places; a thread only the stored list has goes before the
// first thread created earlier than it, as it would have had it been made here.
export function mergeThreads(
  mine: readonly ChatThread[],
  stored: readonly ChatThread[],
  deleted: Tombstones,
): ChatThread[] {
  const storedById = new Map(stored.map((t) => [t.id, t]));
  const mineIds = new Set(mine.map((t) => t.id));
  const merged = mine
    .filter((t) => !deleted[t.id])
    .map((t) => {
      const other = storedById.get(t.id);
      return other && timeOf(other.updatedAt) > timeOf(t.updatedAt) ? other : t;
    });
  for (const t of stored) {
    if (mineIds.has(t.id) || deleted[t.id]) continue;
    const at = merged.findIndex((m) => timeOf(m.createdAt) < timeOf(t.createdAt));
    merged.splice(at < 0 ? merged.length : at, 0, t);
  }
  return merged;
}

// Whether the stored list lost something the merged one keeps: a thread, or a later change
// to one, that another window wrote over from a copy older than ours, or a deleted thread it
// wrote back.
export function storedIsBehind(
  merged: readonly ChatThread[],
  stored: readonly ChatThread[],
  deleted: Tombstones,
): boolean {
  const storedById = new Map(stored.map((t) => [t.id, t]));
  return (
    stored.some((t) => deleted[t.id]) ||
    merged.some((t) => {
      const other = storedById.get(t.id);
      return !other || timeOf(t.updatedAt) > timeOf(other.updatedAt);
    })
  );
}
