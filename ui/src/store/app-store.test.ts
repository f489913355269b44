import type { AppSettings, TransformResult } from "../lib/records";
import { createAppStore, HISTORY_PART, MONTHLY_TOKEN_LIMIT, readTokenRecord, type StoreDeps } from "./app-store";
import { parseThreads, threadTitle } from "./chat-threads";

const BASE: AppSettings = {
  profile_name: "Veltrin",
  groq_api_key: "",
  priority_order: [],
  preview_panel: true,
  hotkey: "Alt+R",
  prompt_style: "ide",
  run_at_startup: true,
  auto_select_delay: 0.5,
  custom_prompts: {},
  theme: "auto",
  ui_language: "en",
  quick_ask_hotkey: "Alt+Space",
  voice_hotkey: "F1",
  phonetic_hotkey: "F12",
  quick_ask_close_on_blur: true,
  show_tovk_bar: false,
  voice_primary_language: "bangla",
  show_translation_card: true,
};

// A backend whose answers the test releases one by one.
function scriptedBackend() {
  const calls: Array<{ cmd: string; args: unknown; resolve(v: unknown): void; reject(e: unknown): void }> = [];
  const deps: StoreDeps = {
    invoke: ((cmd: string, args?: unknown) =>
      new Promise((resolve, reject) => calls.push({ cmd, args, resolve, reject }))) as StoreDeps["invoke"],
    listen: () => () => {},
    now: () => Date.parse("2026-12-14T10:00:00Z"),
  };
  const next = async (cmd: string) => {
    await vi.waitFor(() => expect(calls[0]?.cmd).toBe(cmd));
    return calls.shift()!;
  };
  return { deps, calls, next };
}

async function loadedStore() {
  const backend = scriptedBackend();
  const store = createAppStore(backend.deps);
  const loading = store.getState().loadSettings();
  (await backend.next("get_settings")).resolve(BASE);
  await loading;
  return { store, ...backend };
}

beforeEach(() => localStorage.clear());

describe("settings save chain", () => {
  it("shows a change at once and sends saves one after another, in order", async () => {
    const { store, next, calls } = await loadedStore();
    const a = store.getState().updateSettings({ theme: "dark" });
    const b = store.getState().updateSettings({ ui_language: "bn" });
    expect(store.getState().settings).toMatchObject({ theme: "dark", ui_language: "bn" });
    expect(localStorage.getItem("tovk_theme_cache")).toBe("dark");
    expect(localStorage.getItem("tovk_ui_language_cache")).toBe("bn");

    const first = await next("save_settings");
    expect(first.args).toEqual({ settings: { ...BASE, theme: "dark" } });
    expect(calls).toHaveLength(0); // B waits for A
    first.resolve(null);
    const second = await next("save_settings");
    expect(second.args).toEqual({ settings: { ...BASE, theme: "dark", ui_language: "bn" } });
    second.resolve(null);
    await Promise.all([a, b]);
  });

  it("an older failed save reports its error but restores nothing; the chain goes on", async () => {
    const { store, next, calls } = await loadedStore();
    const a = store.getState().updateSettings({ theme: "dark" });
    const b = store.getState().updateSettings({ theme: "light" });
    (await next("save_settings")).reject("disk full");
    await expect(a).rejects.toThrow("disk full");
    (await next("save_settings")).resolve(null);
    await b;
    expect(calls).toHaveLength(0); // no get_settings for the stale failure
    expect(store.getState().settings?.theme).toBe("light");
  });

  it.each([
    ["the backend's record when it answers", true, "dark"],
    ["the record from before when that fails too", false, "auto"],
  ])("the latest failed save restores %s", async (_name, backendAnswers, theme) => {
    const { store, next } = await loadedStore();
    const saving = store.getState().updateSettings({ theme: "light" });
    (await next("save_settings")).reject("Could not write settings.json");
    const reread = await next("get_settings");
    if (backendAnswers) reread.resolve({ ...BASE, theme: "dark" });
    else reread.reject("gone");
    await expect(saving).rejects.toThrow("Could not write settings.json");
    expect(store.getState().settings?.theme).toBe(theme);
    expect(store.getState().settingsError).toBe("Could not write settings.json");
    expect(localStorage.getItem("tovk_theme_cache")).toBe(theme);
  });

  it("ignores backend snapshots while a save is in flight, and takes them afterwards", async () => {
    const { store, next } = await loadedStore();
    const saving = store.getState().updateSettings({ profile_name: "Rumi" });
    store.getState().applySettingsSnapshot({ ...BASE, profile_name: "Old" });
    expect(store.getState().settings?.profile_name).toBe("Rumi");
    (await next("save_settings")).resolve(null);
    await saving;
    store.getState().applySettingsSnapshot({ ...BASE, profile_name: "Rumi", theme: "dark" });
    expect(store.getState().settings?.theme).toBe("dark");
  });

  it("sends a hidden key's mark back until the record holds a key", async () => {
    const hidden: AppSettings = { ...BASE, groq_api_key_hidden: true };
    const backend = scriptedBackend();
    const store = createAppStore(backend.deps);
    const loading = store.getState().loadSettings();
    (await backend.next("get_settings")).resolve(hidden);
    await loading;
    const sent = async (partial: Partial<AppSettings>) => {
      const saving = store.getState().updateSettings(partial);
      const save = await backend.next("save_settings");
      save.resolve(null);
      await saving;
      return (save.args as { settings: AppSettings }).settings;
    };
    // Another setting, or a key typed and erased again: the "" still stands for the hidden key.
    expect(await sent({ theme: "dark" })).toEqual({ ...hidden, theme: "dark" });
    expect(await sent({ ...hidden, theme: "dark", groq_api_key: "" })).toMatchObject({
      groq_api_key_hidden: true,
    });
    // A typed key; then the settings screen's working copy, still marked, with the key cleared.
    expect(await sent({ groq_api_key: "gsk-typed" })).not.toHaveProperty("groq_api_key_hidden");
    expect(await sent({ ...hidden, groq_api_key: "" })).not.toHaveProperty("groq_api_key_hidden");
  });

  it("refuses to save before the settings are loaded", async () => {
    const store = createAppStore(scriptedBackend().deps);
    await expect(store.getState().updateSettings({ theme: "dark" })).rejects.toThrow(
      "Settings are not ready yet.",
    );
  });

  it("keeps the old settings and reports the error when loading fails", async () => {
    const { store, next } = await loadedStore();
    const again = store.getState().loadSettings();
    (await next("get_settings")).reject("settings.json is unreadable");
    await again;
    expect(store.getState().settings).toEqual(BASE);
    expect(store.getState().settingsError).toBe("settings.json is unreadable");
  });
});

describe("history reading", () => {
  const entries = (from: number, to: number) =>
    Array.from({ length: to - from }, (_, i) => ({ id: `h${from + i}` }) as TransformResult);
  const ids = (list: TransformResult[]) => list.map((entry) => entry.id);

  it("reads in parts, shows a first reading part by part and a later one whole, and starts again after a change", async () => {
    const { deps, next } = scriptedBackend();
    const store = createAppStore(deps);
    const reading = store.getState().loadHistory();
    let part = await next("get_history");
    expect(part.args).toEqual({ offset: 0, limit: HISTORY_PART });
    part.resolve(entries(0, HISTORY_PART));
    part = await next("get_history");
    expect(part.args).toEqual({ offset: HISTORY_PART, limit: HISTORY_PART });
    expect(store.getState()).toMatchObject({ historyLoaded: false });
    expect(store.getState().history).toHaveLength(HISTORY_PART);
    // An entry was added in front meanwhile: the last one read comes again, and counts once.
    part.resolve(entries(HISTORY_PART - 1, HISTORY_PART + 2));
    await reading;
    expect(ids(store.getState().history)).toEqual(ids(entries(0, HISTORY_PART + 2)));
    expect(store.getState().historyLoaded).toBe(true);

    const before = store.getState().history;
    const again = store.getState().loadHistory();
    (await next("get_history")).resolve(entries(0, HISTORY_PART));
    part = await next("get_history");
    expect(store.getState().history).toBe(before);
    // Deleted meanwhile: the reading starts again from the first part.
    store.setState({ historyVersion: store.getState().historyVersion + 1 });
    part.resolve([]);
    part = await next("get_history");
    expect(part.args).toEqual({ offset: 0, limit: HISTORY_PART });
    part.resolve(entries(5, 8));
    await again;
    expect(ids(store.getState().history)).toEqual(["h5", "h6", "h7"]);
  });

  it("an unreadable summary shows as an empty history", async () => {
    const { deps, next } = scriptedBackend();
    const store = createAppStore(deps);
    const reading = store.getState().loadHistorySummary();
    const call = await next("get_history_summary");
    expect(call.args).toEqual({ recent: 3 });
    vi.spyOn(console, "error").mockImplementation(() => {});
    call.reject("Could not read settings.json");
    await reading;
    expect(store.getState().historySummary).toEqual({ recent: [], count: 0, characters: 0, most_used: null });
  });
});

describe("monthly token record", () => {
  const now = Date.parse("2026-12-14T10:00:00Z");
  it.each([
    ["this month", { used: 1200, limit: 5000, month: "2026-12" }, { used: 1200, limit: 5000 }],
    ["an older month", { used: 1200, limit: 5000, month: "2026-11" }, { used: 0, limit: 5000 }],
    ["missing counts", { month: "2026-12" }, { used: 0, limit: MONTHLY_TOKEN_LIMIT }],
  ])("reads %s", (_name, record, want) => {
    expect(readTokenRecord(JSON.stringify(record), now)).toEqual(want);
  });

  it.each([null, "not json", "null", "[1]"])("falls back to 0 of the limit for %s", (raw) => {
    expect(readTokenRecord(raw, now)).toEqual({ used: 0, limit: MONTHLY_TOKEN_LIMIT });
  });

  it("writes the synced total with the current month", async () => {
    localStorage.setItem("tovk_token_usage", JSON.stringify({ used: 9, limit: 7000, month: "2026-10" }));
    const { store, next } = await loadedStore();
    expect(store.getState().tokenUsed).toBe(0);
    const sync = store.getState().syncTokenUsage();
    (await next("get_token_usage")).resolve(321);
    await sync;
    expect(JSON.parse(localStorage.getItem("tovk_token_usage")!)).toEqual({
      used: 321,
      limit: 7000,
      month: "2026-12",
    });
  });
});

describe("chat threads", () => {
  it.each([
    ["a".repeat(48), "a".repeat(48)],
    ["a".repeat(49), `${"a".repeat(48)}…`],
    [`${"a".repeat(47)} bbbbb`, `${"a".repeat(47)}…`],
    ["   ", "New chat"],
  ])("titles a thread from its first user message", (content, title) => {
    expect(threadTitle([{ role: "assistant", content: "hi" }, { role: "user", content }])).toBe(title);
  });

  it("drops entries without messages, fills gaps, sorts pinned then newest, and picks the active one", () => {
    const stored = [
      { id: "a", messages: [{ role: "user", content: "old" }], updatedAt: "2026-01-01T00:00:00Z" },
      { id: "b", title: "no messages" },
      { id: "c", messages: [], pinned: true, createdAt: "2025-01-01T00:00:00Z" },
      { id: "d", messages: [], updatedAt: "2026-06-01T00:00:00Z" },
    ];
    const { threads, activeId } = parseThreads(JSON.stringify(stored), "gone", "2026-12-14T00:00:00.000Z");
    expect(threads.map((t) => t.id)).toEqual(["c", "d", "a"]);
    expect(threads[0]).toMatchObject({ title: "New chat", updatedAt: "2025-01-01T00:00:00Z", pinned: true });
    expect(threads[2]!.title).toBe("old");
    expect(activeId).toBe("c");
    expect(parseThreads("{broken", null, "")).toEqual({ threads: [], activeId: null });
  });

  it("reuses an empty thread, and deleting the active one activates the first left", () => {
    const store = createAppStore(scriptedBackend().deps);
    const first = store.getState().createChatThread();
    expect(store.getState().createChatThread()).toBe(first);
    const second = store.getState().createChatThread([{ role: "user", content: "Hello" }]);
    expect(store.getState().chatThreads.map((t) => t.id)).toEqual([second, first]);
    expect(store.getState().activeChatThreadId).toBe(second);
    store.getState().deleteChatThread(second);
    expect(store.getState().activeChatThreadId).toBe(first);
    expect(JSON.parse(localStorage.getItem("tovk_chat_threads")!)).toHaveLength(1);
    expect(localStorage.getItem("tovk_active_chat_thread")).toBe(first);
  });
});
