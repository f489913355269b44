// The records that cross the command boundary, as the native side writes them.

export type ThemeSetting = "auto" | "light" | "dark";
export type UiLanguage = "en" | "bn";
export type VoiceLanguage = "bangla" | "english";

export type TransformMode =
  | "prompt_engineer"
  | "polish"
  | "humanize"
  | "formalize"
  | "informalize"
  | "expand"
  | "contract"
  | "translate_bn"
  | "explain"
  | "email_writer"
  | "chat";

// The user's settings, saved whole.
export interface AppSettings {
  profile_name: string;
  groq_api_key: string;
  priority_order: string[];
  preview_panel: boolean;
  hotkey: string;
  prompt_style: string;
  run_at_startup: boolean;
  auto_select_delay: number;
  custom_prompts: Record<string, string>;
  theme: string;
  ui_language: string;
  quick_ask_hotkey: string;
  voice_hotkey: string;
  phonetic_hotkey: string;
  quick_ask_close_on_blur: boolean;
  show_tovk_bar: boolean;
  voice_primary_language: string;
  show_translation_card: boolean;
  // Set by the read when groq_api_key is "" for a key it could not see (a locked keyring, a
  // lookup under way). Sent back with the record, so that saving it leaves that key alone.
  groq_api_key_hidden?: true;
}

// What the settings screen shows beside the record: the shortcuts (by settings key) that
// another program holds, whether the stored key sits in a locked keyring, and whether it
// stays in the settings file because the keyring did not take it in time.
export interface SettingsStatus {
  taken_shortcuts: string[];
  api_key: "readable" | "locked" | "unreadable" | "kept_in_file";
}

export interface HumanizeFinding {
  code: string;
  category: string;
  language: string;
  line: number;
  column: number;
  matched_text: string;
  suggestion: string;
}

export interface HumanizeReport {
  language: string;
  before: HumanizeFinding[];
  after: HumanizeFinding[];
  input_issue_count: number;
  remaining_issue_count: number;
  applied_fix_count: number;
  is_clean: boolean;
  remaining_categories: string[];
}

export interface TransformResult {
  id: string;
  input_text: string;
  output_text: string;
  mode: TransformMode;
  engine_used: string;
  style_used: string;
  timestamp: string;
  tokens_used: number;
  humanize_report?: HumanizeReport | null;
}

// What Home shows of the stored history, without the whole of it: its first entries, and
// over all entries their number, the characters of their results and the mode used most.
export interface HistorySummary {
  recent: TransformResult[];
  count: number;
  characters: number;
  most_used: TransformMode | null;
}

export interface ResultReadyPayload {
  input: string;
  text: string;
  mode: string;
  engine: string;
  humanize_report?: HumanizeReport | null;
}

export interface ChatMessage {
  role: string;
  content: string;
}

export interface ChatReply {
  content: string;
  tokens_used: number;
}

export interface PhoneticSuggestions {
  suggestions: string[];
  selected_index: number;
}

export interface Region {
  x: number;
  y: number;
  width: number;
  height: number;
}
