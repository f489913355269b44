import type { ChatMessage } from "../lib/records";
import { createAppStore, type StoreDeps } from "./app-store";
import { STREAM_DONE_GRACE_MS } from "./chat-slice";
import { mergeThreads, newThreadId, threadTitle, type ChatThread } from "./chat-threads";

type Handler = (payload: unknown) => void;

// A backend whose command answers the test releases, and whose events the test sends.
function fakeBackend(start = Date.parse("2026-12-14T10:00:00Z")) {
  const calls: Array<{ cmd: string; args: any; resolve(v: unknown): void; reject(e: unknown): void }> = [];
  const handlers = new Map<string, Set<Handler>>();
  let clock = start;
  const deps: StoreDeps = {
    invoke: ((cmd: string, args?: unknown) =>
      new Promise((resolve, reject) => calls.push({ cmd, args, resolve, reject }))) as StoreDeps["invoke"],
    listen: ((event: string, handler: Handler) => {
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event)!.add(handler);
      return () => handlers.get(event)!.delete(handler);
    }) as StoreDeps["listen"],
    now: () => (clock += 1000),
  };
  return {
    deps,
    calls,
    emit(event: string, payload: unknown) {
      for (const h of [...(handlers.get(event) ?? [])]) h(payload);
    },
    listeners: (event: string) => handlers.get(event)?.size ?? 0,
    async next(cmd: string) {
      await vi.waitFor(() => expect(calls[0]?.cmd).toBe(cmd));
      return calls.shift()!;
    },
  };
}

const user = (content: string): ChatMessage => ({ role: "user", content });
const assistant = (content: string): ChatMessage => ({ role: "assistant", content });
const stored = (): ChatThread[] => JSON.parse(localStorage.getItem("tovk_chat_threads") ?? "[]");

beforeEach(() => localStorage.clear());

describe("thread titles and ids", () => {
  const smile = "\u{1F600}"; // two UTF-16 units
  it.each([
    ["a".repeat(60), `${"a".repeat(48)}…`],
    [`${"a".repeat(40)}        bbbbbbbbbbbb`, `${"a".repeat(40)}…`],
    // 47 units, then a pair across the cut: the half character is dropped.
    [`${"a".repeat(47)}${smile}zz`, `${"a".repeat(47)}…`],
    [`${"a".repeat(46)}${smile}zz`, `${"a".repeat(46)}${smile}…`],
    [`  ${"ব".repeat(48)}  `, "ব".repeat(48)],
  ])("cuts %j at 48 UTF-16 units", (content, title) => {
    expect(threadTitle([assistant("hi"), user(content)])).toBe(title);
  });

  it("names a thread without a user question New chat", () => {
    expect(threadTitle([assistant("hello")])).toBe("New chat");
  });

  it("builds ids from the time and up to six base-36 digits of the fraction", () => {
    expect(newThreadId(1765700000000, () => 0.123456789)).toMatch(/^chat-1765700000000-[0-9a-z]{6}$/);
    expect(newThreadId(5, () => 0.5)).toBe("chat-5-i");
    expect(newThreadId(5, () => 0)).toBe("chat-5-");
  });
});

describe("threads shared by two windows", () => {
  const thread = (id: string, updatedAt: string, content = id): ChatThread => ({
    id,
    title: content,
    createdAt: updatedAt,
    updatedAt,
    pinned: false,
    messages: [user(content)],
  });

  it("merges by id: the later change wins, deleted ids stay out, new ones slot in by creation", () => {
    const mine = [thread("a", "2026-01-02T00:00:00Z", "mine"), thread("b", "2026-01-01T00:00:00Z"), thread("c", "2026-01-01T00:00:00Z")];
    const theirs = [thread("x", "2026-01-01T00:00:00Z"), thread("a", "2026-01-01T00:00:00Z", "old"), thread("b", "2026-01-05T00:00:00Z", "newer")];
    const merged = mergeThreads(mine, theirs, { c: "2026-01-03T00:00:00Z", x: "2026-01-03T00:00:00Z" });
    expect(merged.map((t) => [t.id, t.title])).toEqual([["a", "mine"], ["b", "newer"]]);
    // A thread from elsewhere takes the place its creation time gives it.
    const newer = { ...thread("y", "2026-01-03T00:00:00Z"), createdAt: "2026-01-01T12:00:00Z" };
    expect(mergeThreads(mine, [newer], {}).map((t) => t.id)).toEqual(["a", "y", "b", "c"]);
  });

  it("two windows saving in turn keep each other's threads, and a deletion is not written back", () => {
    const a = createAppStore(fakeBackend().deps);
    const b = createAppStore(fakeBackend(Date.parse("2026-12-14T11:00:00Z")).deps);
    a.getState().createChatThread([user("from A")]);
    const fromB = b.getState().createChatThread([user("from B")]);
    expect(stored().map((t) => t.title)).toEqual(["from B", "from A"]);

    // A has not heard of B's thread yet; its next save keeps it anyway.
    a.getState().addChatMessage(assistant("answer in A"));
    expect(stored().map((t) => t.title).sort()).toEqual(["from A", "from B"]);

    // A deletes B's thread; B, which still holds it, saves a change to another thread.
    a.getState().reloadChatThreads();
    a.getState().deleteChatThread(fromB);
    b.getState().createChatThread([user("second from B")]);
    expect(stored().map((t) => t.title).sort()).toEqual(["from A", "second from B"]);
    expect(stored().find((t) => t.title === "from A")!.messages).toHaveLength(2);

    // B takes in what A stored: the deleted thread leaves its list too.
    b.getState().reloadChatThreads();
    expect(b.getState().chatThreads.map((t) => t.title).sort()).toEqual(["from A", "second from B"]);
  });

  it("a save made over another window's change it had not seen yet is undone by that window", () => {
    // Each window reads storage through its own copy, which hears of the other's writes late:
    // B saves from a copy older than A's last save.
    const a = createAppStore(fakeBackend().deps);
    const b = createAppStore(fakeBackend().deps);
    const first = a.getState().createChatThread([user("first")]);
    b.getState().reloadChatThreads();
    b.getState().createChatThread([user("second")]);
    a.getState().reloadChatThreads();
    const bView = localStorage.getItem("tovk_chat_threads");
    a.getState().addChatMessage(assistant("answer one"));
    const getItem = Storage.prototype.getItem;
    const stale = vi
      .spyOn(Storage.prototype, "getItem")
      .mockImplementation(function (this: Storage, key: string) {
        return key === "tovk_chat_threads" ? bView : getItem.call(this, key);
      });
    b.getState().addChatMessage(assistant("answer two"));
    stale.mockRestore();
    expect(stored().find((t) => t.id === first)!.messages).toHaveLength(1);

    // A hears of B's save and writes back what it lost; B then takes that in and stays quiet.
    a.getState().reloadChatThreads();
    b.getState().reloadChatThreads();
    const contents = Object.fromEntries(stored().map((t) => [t.title, t.messages.map((m) => m.content)]));
    expect(contents).toEqual({ first: ["first", "answer one"], second: ["second", "answer two"] });
    expect(b.getState().chatThreads.find((t) => t.id === first)!.messages).toHaveLength(2);
    const settled = localStorage.getItem("tovk_chat_threads");
    a.getState().reloadChatThreads();
    expect(localStorage.getItem("tovk_chat_threads")).toBe(settled);
  });

  it("pinning and renaming set updatedAt; a blank rename does nothing", () => {
    const store = createAppStore(fakeBackend().deps);
    const id = store.getState().createChatThread([user("q")]);
    const before = store.getState().chatThreads[0]!.updatedAt;
    store.getState().toggleChatThreadPinned(id);
    store.getState().renameChatThread(id, "   ");
    store.getState().renameChatThread(id, "  Plans  ");
    const t = stored()[0]!;
    expect(t).toMatchObject({ pinned: true, title: "Plans" });
    expect(t.updatedAt > before).toBe(true);
  });
});

describe("streamed chat turns", () => {
  it("streams into the asking thread even after the user opened another one", async () => {
    const backend = fakeBackend();
    const store = createAppStore(backend.deps);
    const other = store.getState().createChatThread([user("older question")]);
    const asking = store.getState().createChatThread();
    const turn = store.getState().sendChatMessage("  What is a haiku?  ");
    const call = await backend.next("stream_chat");
    expect(call.args).toEqual({ messages: [user("What is a haiku?")] });
    expect(store.getState()).toMatchObject({ isChatLoading: true, streamingContent: "" });

    backend.emit("chat-stream-chunk", "A short ");
    backend.emit("chat-stream-chunk", "poem.");
    // Pieces of one frame are shown together.
    expect(store.getState().streamingContent).toBe("");
    await vi.waitFor(() => expect(store.getState().streamingContent).toBe("A short poem."));
    store.getState().selectChatThread(other);
    // A second question while one runs is refused.
    await store.getState().sendChatMessage("again");
    backend.emit("chat-stream-done", 42);
    call.resolve(null);
    await turn;

    expect(store.getState()).toMatchObject({ isChatLoading: false, streamingContent: "", activeChatThreadId: other });
    expect(store.getState().chatMessages).toEqual([user("older question")]);
    const saved = stored().find((t) => t.id === asking)!;
    expect(saved.messages).toEqual([user("What is a haiku?"), assistant("A short poem.")]);
    expect(saved.title).toBe("What is a haiku?");
    expect(backend.listeners("chat-stream-chunk")).toBe(0);
  });

  it.each([
    ["an error event, then the failed call", true, "Error: Groq stream API error: rate limited"],
    ["only a failed call", false, "I could not reach the AI service. Check your connection and API key, then try again."],
  ])("a failed stream stores one message: %s", async (_, withEvent, shown) => {
    const backend = fakeBackend();
    const store = createAppStore(backend.deps);
    const turn = store.getState().sendChatMessage("Hello");
    const call = await backend.next("stream_chat");
    backend.emit("chat-stream-chunk", "Hal");
    if (withEvent) backend.emit("chat-stream-error", "Groq stream API error: rate limited");
    call.reject("Groq stream API error: rate limited");
    await turn;
    expect(store.getState().chatMessages).toEqual([user("Hello"), assistant(shown)]);
    expect(store.getState().isChatLoading).toBe(false);
  });

  it("writes the Bangla error prefix in a Bangla interface", async () => {
    const backend = fakeBackend();
    const store = createAppStore(backend.deps);
    store.setState({ settings: { ui_language: "bn" } as never });
    const turn = store.getState().sendChatMessage("প্রশ্ন");
    const call = await backend.next("stream_chat");
    backend.emit("chat-stream-error", "সমস্যা");
    call.resolve(null);
    await turn;
    expect(store.getState().chatMessages.at(-1)).toEqual(assistant("ত্রুটি: সমস্যা"));
  });

  it("ends a turn whose done event never comes, once the call has answered", async () => {
    vi.useFakeTimers();
    try {
      const backend = fakeBackend();
      const store = createAppStore(backend.deps);
      const turn = store.getState().sendChatMessage("Hi");
      const call = backend.calls.shift()!;
      backend.emit("chat-stream-chunk", "Hello there");
      call.resolve(null);
      await turn;
      expect(store.getState().isChatLoading).toBe(true);
      vi.advanceTimersByTime(STREAM_DONE_GRACE_MS);
      expect(store.getState().chatMessages.at(-1)).toEqual(assistant("Hello there"));
      expect(store.getState().isChatLoading).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it("retry and edit ask the last question again, once", async () => {
    const backend = fakeBackend();
    const store = createAppStore(backend.deps);
    store.getState().createChatThread([user("first"), assistant("one"), user("second"), assistant("two")]);

    store.getState().updateChatMessage(0, "  first, edited  ");
    const turn = store.getState().retryLastChatTurn();
    const call = await backend.next("stream_chat");
    expect(call.args.messages).toEqual([user("first, edited"), assistant("one"), user("second")]);
    backend.emit("chat-stream-done", 0);
    call.resolve(null);
    await turn;
    expect(store.getState().chatMessages).toEqual([user("first, edited"), assistant("one"), user("second"), assistant("")]);
    expect(store.getState().chatThreads[0]!.title).toBe("first, edited");
  });
});

describe("Quick Ask", () => {
  it("drops an answer that arrives after Clear, and takes a new question at once", async () => {
    const backend = fakeBackend();
    const store = createAppStore(backend.deps);
    const first = store.getState().submitQuickAsk("slow question");
    const stale = await backend.next("ask_followup_question");
    store.getState().clearQuickAsk();
    expect(store.getState()).toMatchObject({ quickAskMessages: [], isQuickAskLoading: false });

    const second = store.getState().submitQuickAsk("new question");
    const fresh = await backend.next("ask_followup_question");
    expect(fresh.args).toEqual({ messages: [user("new question")] });
    stale.resolve({ content: "late", tokens_used: 5 });
    await first;
    expect(store.getState().quickAskMessages).toEqual([user("new question")]);
    fresh.resolve({ content: "answer", tokens_used: 57 });
    await second;
    expect(store.getState().quickAskMessages).toEqual([user("new question"), assistant("answer")]);
    expect(store.getState().tokenUsed).toBe(57);
    expect((await backend.next("report_token_usage")).args).toEqual({ tokens: 57 });
  });

  it("a failure answers with the failure text and reports no tokens; Full chat copies the talk", async () => {
    const backend = fakeBackend();
    const store = createAppStore(backend.deps);
    const asked = store.getState().submitQuickAsk("hello");
    store.getState().continueInChat(); // refused while the request runs
    expect(store.getState().chatThreads).toHaveLength(0);
    vi.spyOn(console, "error").mockImplementation(() => {});
    (await backend.next("ask_followup_question")).reject("offline");
    await asked;
    expect(store.getState().quickAskMessages.at(-1)).toEqual(
      assistant("I could not complete that request. Check your connection and API key, then try again."),
    );
    store.getState().continueInChat();
    expect(store.getState().chatMessages).toEqual(store.getState().quickAskMessages);
    expect(store.getState().chatThreads[0]!.title).toBe("hello");
    expect(backend.calls).toHaveLength(0);
  });
});
