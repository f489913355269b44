// The chat and Quick Ask part of a window's store: threads kept in local storage and
// shared with the other windows, streamed answers, and the Quick Ask conversation.
import { say, uiLanguageOf, type Pair, type TextTable } from "../lib/i18n";
import { errorText, listen as nativeListen } from "../lib/native";
import type { AppSettings, ChatMessage } from "../lib/records";
import { readStored, removeStored, STORAGE_KEYS, writeStored } from "../lib/storage";
import type { StoreDeps } from "./store-deps";
import {
  mergeThreads,
  mergeTombstones,
  newThread,
  parseThreads,
  readThreadList,
  readTombstones,
  storedIsBehind,
  threadTitle,
  type ChatThread,
  type Tombstones,
} from "./chat-threads";

export interface ChatSlice {
  chatThreads: ChatThread[];
  activeChatThreadId: string | null;
  chatMessages: ChatMessage[];
  isChatLoading: boolean;
  streamingContent: string;
  quickAskMessages: ChatMessage[];
  isQuickAskLoading: boolean;

  createChatThread(messages?: ChatMessage[]): string;
  selectChatThread(id: string): void;
  deleteChatThread(id: string): void;
  renameChatThread(id: string, title: string): void;
  toggleChatThreadPinned(id: string): void;
  addChatMessage(message: ChatMessage): void;
  sendChatMessage(text: string): Promise<void>;
  retryLastChatTurn(): Promise<void>;
  updateChatMessage(index: number, text: string): void;
  // Returns the new thread's id, or null when there was nothing to continue.
  continueInChat(): string | null;
  submitQuickAsk(text: string): Promise<void>;
  clearQuickAsk(): void;
  // Takes in what another window stored (the page's "storage" event).
  reloadChatThreads(): void;
}

export const CHAT_TEXTS = {
  errorPrefix: { en: "Error: ", bn: "ত্রুটি: " },
  unreachable: {
    en: "I could not reach the AI service. Check your connection and API key, then try again.",
    bn: "এআই সেবার সঙ্গে সংযোগ করা যায়নি। ইন্টারনেট সংযোগ ও API কী পরীক্ষা করে আবার চেষ্টা করুন।",
  },
  quickAskFailed: {
    en: "I could not complete that request. Check your connection and API key, then try again.",
    bn: "অনুরোধটি সম্পন্ন করা যায়নি। ইন্টারনেট সংযোগ ও API কী পরীক্ষা করে আবার চেষ্টা করুন।",
  },
} as const satisfies TextTable;

// How long a stream whose call has answered may take to deliver its "done": events and
// answers travel apart, so the answer can come first.
export const STREAM_DONE_GRACE_MS = 3000;
// The most often a streamed answer is shown anew: about a frame.
export const STREAM_FRAME_MS = 16;

// What the slice reads of the rest of the store.
interface Host {
  settings: AppSettings | null;
  addTokenUsage(tokens: number): void;
}

type Set = (partial: Partial<ChatSlice>) => void;
type Get = () => ChatSlice & Host;

export function createChatSlice(set: Set, get: Get, deps: StoreDeps): ChatSlice {
  const nowIso = () => new Date(deps.now()).toISOString();
  const text = (pair: Pair) => say(uiLanguageOf(get().settings), pair);
  let quickAskGeneration = 0;
  const listen = deps.listen ?? nativeListen;

  const storedThreads = () => readThreadList(readStored(STORAGE_KEYS.chatThreads), nowIso());
  const storedTombstones = () => readTombstones(readStored(STORAGE_KEYS.deletedChatThreads));
  let deleted: Tombstones = storedTombstones();
  const loaded = parseThreads(
    readStored(STORAGE_KEYS.chatThreads),
    readStored(STORAGE_KEYS.activeChatThread),
    nowIso(),
  );

  const show = (threads: ChatThread[], activeId: string | null) => {
    const active = threads.find((t) => t.id === activeId);
    set({
      chatThreads: threads,
      activeChatThreadId: active ? active.id : null,
      chatMessages: active?.messages ?? [],
    });
  };

  // Saves the list with what other windows stored since merged in, then shows it.
  const save = (threads: ChatThread[], activeId: string | null) => {
    deleted = mergeTombstones(deleted, storedTombstones());
    const merged = mergeThreads(threads, storedThreads(), deleted);
    const active = merged.some((t) => t.id === activeId) ? activeId : (merged[0]?.id ?? null);
    // Tombstones first: a window that hears of the new list reads them with it.
    writeStored(STORAGE_KEYS.deletedChatThreads, JSON.stringify(deleted));
    writeStored(STORAGE_KEYS.chatThreads, JSON.stringify(merged));
    if (active) writeStored(STORAGE_KEYS.activeChatThread, active);
    else removeStored(STORAGE_KEYS.activeChatThread);
    show(merged, active);
  };

  const withThread = (id: string, change: (t: ChatThread) => ChatThread) =>
    get().chatThreads.map((t) => (t.id === id ? change(t) : t));

  // The answer of a finished turn goes to the thread it was asked in, wherever the user is.
  const endTurn = (threadId: string, content: string) => {
    set({ streamingContent: "", isChatLoading: false });
    const answer: ChatMessage = { role: "assistant", content };
    if (get().activeChatThreadId === threadId) {
      get().addChatMessage(answer);
      return;
    }
    if (!get().chatThreads.some((t) => t.id === threadId)) return; // deleted meanwhile
    save(
      withThread(threadId, (t) => ({ ...t, messages: [...t.messages, answer], updatedAt: nowIso() })),
      get().activeChatThreadId,
    );
  };

  return {
    chatThreads: loaded.threads,
    activeChatThreadId: loaded.activeId,
    chatMessages: loaded.threads.find((t) => t.id === loaded.activeId)?.messages ?? [],
    isChatLoading: false,
    streamingContent: "",
    quickAskMessages: [],
    isQuickAskLoading: false,

    createChatThread(messages = []) {
      const { chatThreads } = get();
      if (messages.length === 0) {
        const empty = chatThreads.find((t) => t.messages.length === 0);
        if (empty) {
          save(chatThreads, empty.id);
          return empty.id;
        }
      }
      const thread = newThread(messages, deps.now(), deps.random);
      save([thread, ...chatThreads], thread.id);
      return thread.id;
    },

    selectChatThread(id) {
      const { chatThreads } = get();
      if (!chatThreads.some((t) => t.id === id)) return;
      save(chatThreads, id);
    },

    deleteChatThread(id) {
      const { chatThreads, activeChatThreadId } = get();
      deleted = mergeTombstones(deleted, { [id]: nowIso() });
      const threads = chatThreads.filter((t) => t.id !== id);
      save(threads, activeChatThreadId === id ? (threads[0]?.id ?? null) : activeChatThreadId);
    },

    renameChatThread(id, title) {
      const trimmed = title.trim();
      if (!trimmed) return;
      save(
        withThread(id, (t) => ({ ...t, title: trimmed, updatedAt: nowIso() })),
        get().activeChatThreadId,
      );
    },

    toggleChatThreadPinned(id) {
      save(
        withThread(id, (t) => ({ ...t, pinned: !t.pinned, updatedAt: nowIso() })),
        get().activeChatThreadId,
      );
    },

    addChatMessage(message) {
      const id = get().activeChatThreadId ?? get().createChatThread();
      save(
        withThread(id, (t) => {
          const messages = [...t.messages, message];
          return { ...t, messages, title: threadTitle(messages), updatedAt: nowIso() };
        }),
        id,
      );
    },

    async sendChatMessage(raw) {
      const question = raw.trim();
      if (!question || get().isChatLoading) return;
      const threadId = get().activeChatThreadId ?? get().createChatThread();
      get().addChatMessage({ role: "user", content: question });
      set({ isChatLoading: true, streamingContent: "" });
      const conversation = get().chatThreads.find((t) => t.id === threadId)?.messages ?? [];

      let answer = "";
      let ended = false;
      let grace: ReturnType<typeof setTimeout> | undefined;
      // A fast service sends many pieces a frame, and the page lays out the whole answer each
      // time it changes: shown at most once a frame, the answer keeps up with a long stream.
      let showing: ReturnType<typeof setTimeout> | undefined;
      const show = () => {
        showing = undefined;
        if (!ended) set({ streamingContent: answer });
      };
      const stops: Array<() => void> = [];
      const finish = (content: string) => {
        if (ended) return;
        ended = true;
        clearTimeout(grace);
        clearTimeout(showing);
        for (const stop of stops) stop();
        endTurn(threadId, content);
      };
      stops.push(
        listen("chat-stream-chunk", (payload) => {
          if (ended) return;
          answer += typeof payload === "string" ? payload : String(payload ?? "");
          showing ??= setTimeout(show, STREAM_FRAME_MS);
        }),
        listen("chat-stream-done", () => finish(answer)),
        listen("chat-stream-error", (payload) =>
          finish(`${text(CHAT_TEXTS.errorPrefix)}${typeof payload === "string" ? payload : errorText(payload)}`),
        ),
      );
      try {
        await deps.invoke("stream_chat", { messages: conversation });
        if (!ended) grace = setTimeout(() => finish(answer), STREAM_DONE_GRACE_MS);
      } catch {
        // A failed stream also sends its error event; whichever comes first is shown.
        finish(text(CHAT_TEXTS.unreachable));
      }
    },

    async retryLastChatTurn() {
      const { activeChatThreadId, isChatLoading, chatThreads } = get();
      if (!activeChatThreadId || isChatLoading) return;
      const thread = chatThreads.find((t) => t.id === activeChatThreadId);
      if (!thread) return;
      const last = thread.messages.findLastIndex((m) => m.role === "user");
      if (last < 0) return;
      const question = thread.messages[last]!.content;
      save(
        withThread(thread.id, (t) => ({ ...t, messages: t.messages.slice(0, last), updatedAt: nowIso() })),
        thread.id,
      );
      await get().sendChatMessage(question);
    },

    updateChatMessage(index, raw) {
      const { activeChatThreadId } = get();
      const content = raw.trim();
      if (!activeChatThreadId || !content) return;
      save(
        withThread(activeChatThreadId, (t) => {
          if (index < 0 || index >= t.messages.length) return t;
          const messages = t.messages.map((m, i) => (i === index ? { ...m, content } : m));
          return { ...t, messages, title: threadTitle(messages), updatedAt: nowIso() };
        }),
        activeChatThreadId,
      );
    },

    continueInChat() {
      const { quickAskMessages, isQuickAskLoading, chatThreads } = get();
      if (quickAskMessages.length === 0 || isQuickAskLoading) return null;
      const thread = newThread(
        quickAskMessages.map((m) => ({ ...m })),
        deps.now(),
        deps.random,
      );
      save([thread, ...chatThreads], thread.id);
      return thread.id;
    },

    async submitQuickAsk(raw) {
      const question = raw.trim();
      if (!question || get().isQuickAskLoading) return;
      const generation = ++quickAskGeneration;
      const conversation: ChatMessage[] = [
        ...get().quickAskMessages,
        { role: "user", content: question },
      ];
      set({ quickAskMessages: conversation, isQuickAskLoading: true });
      try {
        const reply = await deps.invoke("ask_followup_question", { messages: conversation });
        if (generation !== quickAskGeneration) return;
        set({
          quickAskMessages: [...get().quickAskMessages, { role: "assistant", content: reply.content }],
          isQuickAskLoading: false,
        });
        get().addTokenUsage(reply.tokens_used);
      } catch (error) {
        if (generation !== quickAskGeneration) return;
        console.error("Could not complete Quick Ask:", errorText(error));
        set({
          quickAskMessages: [
            ...get().quickAskMessages,
            { role: "assistant", content: text(CHAT_TEXTS.quickAskFailed) },
          ],
          isQuickAskLoading: false,
        });
      }
    },

    clearQuickAsk() {
      quickAskGeneration += 1;
      set({ quickAskMessages: [], isQuickAskLoading: false });
    },

    reloadChatThreads() {
      deleted = mergeTombstones(deleted, storedTombstones());
      const stored = storedThreads();
      const merged = mergeThreads(get().chatThreads, stored, deleted);
      // Windows read storage through copies that hear of each other's writes late, so one
      // can save over a change it had not seen: the window that made the change puts it back.
      if (storedIsBehind(merged, stored, deleted)) {
        writeStored(STORAGE_KEYS.chatThreads, JSON.stringify(merged));
      }
      const { activeChatThreadId } = get();
      show(
        merged,
        merged.some((t) => t.id === activeChatThreadId) ? activeChatThreadId : (merged[0]?.id ?? null),
      );
    },
  };
}
