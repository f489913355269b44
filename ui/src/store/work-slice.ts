// The writing part of the shared store: the Studio's input and result, the history list
// and the token gauge's additions. Kept apart from the settings and chat parts so that each
// can change without touching the others.
import { localize, uiLanguageOf } from "../lib/i18n";
import { errorText } from "../lib/native";
import type { AppSettings, HistorySummary, HumanizeReport, TransformMode, TransformResult } from "../lib/records";
import { STORAGE_KEYS, writeStored } from "../lib/storage";
import type { Invoke } from "./store-deps";

export const HISTORY_LIMIT = 200;

export interface WorkState {
  inputText: string;
  outputText: string;
  humanizeReport: HumanizeReport | null;
  activeMode: string;
  isLoading: boolean;
  error: string | null;

  setInputText(text: string): void;
  setActiveMode(mode: string): void;
  runTransform(): Promise<void>;
  // The Studio's second pass over its result; leaves input, loading, error and history alone.
  humanizeOutput(): Promise<void>;
  applyToApp(): Promise<void>;
  deleteHistoryItem(id: string): Promise<void>;
  clearHistory(): Promise<void>;
  addTokenUsage(tokens: number): void;
}

// What the slice reads of the rest of the store.
interface Host {
  settings: AppSettings | null;
  history: TransformResult[];
  historyLoaded: boolean;
  historySummary: HistorySummary | null;
  historyVersion: number;
  tokenUsed: number;
  tokenLimit: number;
}

type Slice = Host & WorkState;

export function createWorkSlice(
  set: (partial: Partial<Slice>) => void,
  get: () => Slice,
  invoke: Invoke,
  month: () => string,
): WorkState {
  const say = (en: string, bn: string) => localize(uiLanguageOf(get().settings), en, bn);
  // After a change to the history: Home reads its summary again, and a reading of the
  // history under way starts again.
  const changed = () => ({ historySummary: null, historyVersion: get().historyVersion + 1 });
  const transform = (inputText: string, mode: string) =>
    invoke("transform_text", { payload: { inputText, mode: mode as TransformMode } });

  return {
    inputText: "",
    outputText: "",
    humanizeReport: null,
    activeMode: "polish",
    isLoading: false,
    error: null,

    setInputText(text) {
      set({ inputText: text });
    },

    setActiveMode(mode) {
      // The Studio never offers the prompt engineer.
      set({ activeMode: mode === "prompt_engineer" ? "polish" : mode });
    },

    async runTransform() {
      const { inputText, activeMode, isLoading } = get();
      if (inputText.trim() === "" || isLoading) return;
      set({ isLoading: true, error: null, outputText: "", humanizeReport: null });
      try {
        const result = await transform(inputText, activeMode);
        set({
          outputText: result.output_text,
          humanizeReport: result.humanize_report ?? null,
          isLoading: false,
          // A list not read yet stays unread: History reads it whole when it opens.
          ...(get().historyLoaded ? { history: [result, ...get().history].slice(0, HISTORY_LIMIT) } : {}),
          ...changed(),
        });
        get().addTokenUsage(result.tokens_used);
      } catch (error) {
        console.error("Could not transform text:", errorText(error));
        set({
          error: say(
            "Tovra could not transform this text. Check your connection and API key, then try again.",
            "লেখাটি রূপান্তর করা যায়নি। ইন্টারনেট সংযোগ ও API কী পরীক্ষা করে আবার চেষ্টা করুন।",
          ),
          isLoading: false,
        });
      }
    },

    async humanizeOutput() {
      const { outputText } = get();
      if (outputText.trim() === "") return;
      try {
        const result = await transform(outputText, "humanize");
        set({ outputText: result.output_text, humanizeReport: result.humanize_report ?? null });
        get().addTokenUsage(result.tokens_used);
      } catch (error) {
        console.error("Could not humanize output text:", errorText(error));
      }
    },

    async applyToApp() {
      const { outputText } = get();
      if (outputText === "") return;
      try {
        await invoke("apply_transformation", { text: outputText });
      } catch (error) {
        console.error("Could not apply the result:", errorText(error));
        set({
          error: say("The result could not be inserted into the other app.", "ফলাফলটি অন্য অ্যাপে বসানো যায়নি।"),
        });
      }
    },

    async deleteHistoryItem(id) {
      await invoke("delete_history_item", { id });
      set({ history: get().history.filter((entry) => entry.id !== id), ...changed() });
    },

    async clearHistory() {
      await invoke("clear_history");
      set({ history: [], historyLoaded: true, ...changed() });
    },

    addTokenUsage(tokens) {
      if (!(tokens > 0)) return;
      const used = get().tokenUsed + tokens;
      set({ tokenUsed: used });
      writeStored(STORAGE_KEYS.tokenUsage, JSON.stringify({ used, limit: get().tokenLimit, month: month() }));
      invoke("report_token_usage", { tokens }).catch((error: unknown) =>
        console.error("Could not report token usage:", errorText(error)),
      );
    },
  };
}
