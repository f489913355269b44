// The page's shared store: one per window. Settings are loaded and saved whole; saves are
// optimistic and go to the backend one after another (the save chain), and only the
// latest save may put a record back after a failure.
import { cacheAppearance, cacheUiLanguage } from "../lib/i18n";
import { errorText } from "../lib/native";
import type { AppSettings, HistorySummary, TransformResult } from "../lib/records";
import { readStored, STORAGE_KEYS, writeStored } from "../lib/storage";
import { createStore, type BoundStore } from "../lib/create-store";
import { createChatSlice, type ChatSlice } from "./chat-slice";
import { defaultDeps, type StoreDeps } from "./store-deps";
import { createWorkSlice, type WorkState } from "./work-slice";

export type { StoreDeps } from "./store-deps";

export const MONTHLY_TOKEN_LIMIT = 1_000_000;
// The history is read in parts of this many entries, each decoded in a task of its own: a
// history kept by an older version may hold thousands, over a megabyte in one answer.
export const HISTORY_PART = 200;
// The latest entries Home lists.
export const HOME_RECENT = 3;
export const SETTINGS_NOT_READY = "Settings are not ready yet.";

export interface TokenUsageRecord {
  used: number;
  limit: number;
  month: string;
}

export interface AppState extends WorkState, ChatSlice {
  settings: AppSettings | null;
  settingsError: string | null;
  tokenUsed: number;
  tokenLimit: number;
  history: TransformResult[];
  // Whether `history` holds the whole stored history (read once History opened).
  historyLoaded: boolean;
  // What Home shows of the history; none until read, and again after this window changed it.
  historySummary: HistorySummary | null;
  // Counts this window's changes to the history, so that a reading begun before one starts again.
  historyVersion: number;

  loadSettings(): Promise<void>;
  updateSettings(partial: Partial<AppSettings>): Promise<void>;
  applySettingsSnapshot(settings: AppSettings): void;
  loadHistory(): Promise<void>;
  loadHistorySummary(): Promise<void>;
  syncTokenUsage(): Promise<void>;
}

export function monthOf(now: number): string {
  return new Date(now).toISOString().slice(0, 7);
}

// The stored token record of this month; another month's counts start again at 0.
export function readTokenRecord(raw: string | null, now: number): { used: number; limit: number } {
  if (!raw) return { used: 0, limit: MONTHLY_TOKEN_LIMIT };
  try {
    const record = JSON.parse(raw) as Partial<TokenUsageRecord> | null;
    if (!record || typeof record !== "object") throw new Error("not a record");
    const limit =
      typeof record.limit === "number" && Number.isFinite(record.limit)
        ? record.limit
        : MONTHLY_TOKEN_LIMIT;
    if (record.month !== monthOf(now)) return { used: 0, limit };
    const used = typeof record.used === "number" && Number.isFinite(record.used) ? record.used : 0;
    return { used, limit };
  } catch {
    return { used: 0, limit: MONTHLY_TOKEN_LIMIT };
  }
}

export function createAppStore(deps: StoreDeps = defaultDeps): BoundStore<AppState> {
  let saveRevision = 0;
  let savesInFlight = 0;
  let saveChain: Promise<unknown> = Promise.resolve();

  return createStore<AppState>((set, get) => {
    const tokens = readTokenRecord(readStored(STORAGE_KEYS.tokenUsage), deps.now());

    return {
      settings: null,
      settingsError: null,
      tokenUsed: tokens.used,
      tokenLimit: tokens.limit,
      history: [],
      historyLoaded: false,
      historySummary: null,
      historyVersion: 0,
      ...createChatSlice(set, get, deps),
      ...createWorkSlice(set, get, deps.invoke, () => monthOf(deps.now())),

      async loadSettings() {
        try {
          const settings = await deps.invoke("get_settings");
          cacheAppearance(settings);
          set({ settings, settingsError: null });
        } catch (error) {
          set({ settingsError: errorText(error) });
        }
      },

      async updateSettings(partial) {
        const before = get().settings;
        if (!before) throw new Error(SETTINGS_NOT_READY);
        if (partial.theme !== undefined) writeStored(STORAGE_KEYS.theme, partial.theme);
        if (partial.ui_language !== undefined) cacheUiLanguage(partial.ui_language);

        const revision = ++saveRevision;
        const merged: AppSettings = { ...before, ...partial };
        // A record that held a key (this window was shown one, or the user typed one) no
        // longer stands for a hidden key: a "" in it is the user clearing the key.
        if (before.groq_api_key !== "" || merged.groq_api_key !== "") delete merged.groq_api_key_hidden;
        set({ settings: merged, settingsError: null });
        savesInFlight += 1;

        const save = saveChain.then(() => deps.invoke("save_settings", { settings: merged }));
        // A failed save must not stop the ones queued after it.
        saveChain = save.catch(() => {});
        try {
          await save;
        } catch (error) {
          const text = errorText(error);
          if (revision === saveRevision) {
            try {
              const fresh = await deps.invoke("get_settings");
              cacheAppearance(fresh);
              set({ settings: fresh, settingsError: text });
            } catch {
              cacheAppearance(before);
              set({ settings: before, settingsError: text });
            }
          }
          throw new Error(text);
        } finally {
          savesInFlight = Math.max(0, savesInFlight - 1);
        }
      },

      applySettingsSnapshot(settings) {
        // The optimistic record stays until its save has answered.
        if (savesInFlight > 0) return;
        cacheAppearance(settings);
        set({ settings, settingsError: null });
      },

      // Part by part. A first reading shows each part as it comes; a later one keeps the list
      // it had until the whole is in. A change made meanwhile starts it again.
      async loadHistory() {
        const version = get().historyVersion;
        const seen = new Set<string>();
        let read: TransformResult[] = [];
        try {
          for (let offset = 0; ; offset += HISTORY_PART) {
            const part = await deps.invoke("get_history", { offset, limit: HISTORY_PART });
            if (get().historyVersion !== version) return get().loadHistory();
            // An entry added in front meanwhile moves the rest back: one already read comes again.
            read = read.concat(part.filter((entry) => !seen.has(entry.id) && seen.add(entry.id)));
            const done = part.length < HISTORY_PART;
            if (done) set({ history: read, historyLoaded: true });
            else if (!get().historyLoaded) set({ history: read });
            if (done) return;
          }
        } catch (error) {
          console.error("Could not load history:", errorText(error));
        }
      },

      async loadHistorySummary() {
        try {
          set({ historySummary: await deps.invoke("get_history_summary", { recent: HOME_RECENT }) });
        } catch (error) {
          console.error("Could not load the history's summary:", errorText(error));
          // Home shows an empty history, as it did when the whole history could not be read.
          set({ historySummary: { recent: [], count: 0, characters: 0, most_used: null } });
        }
      },

      async syncTokenUsage() {
        try {
          const used = await deps.invoke("get_token_usage");
          set({ tokenUsed: used });
          const record: TokenUsageRecord = {
            used,
            limit: get().tokenLimit,
            month: monthOf(deps.now()),
          };
          writeStored(STORAGE_KEYS.tokenUsage, JSON.stringify(record));
        } catch {
          // The last known total stays on screen.
        }
      },
    };
  });
}

export const useAppStore = createAppStore();

// Threads another window saved reach this one through the page's storage event.
if (typeof window !== "undefined") {
  window.addEventListener("storage", (event) => {
    if (event.key === null || event.key === STORAGE_KEYS.chatThreads) {
      useAppStore.getState().reloadChatThreads();
    }
  });
}
