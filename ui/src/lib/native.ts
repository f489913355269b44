// The one way screens reach the native side. Every command and event is listed here with
// its argument and result types, so a renamed command or a wrong argument fails to compile.
import { SHIM_GLOBAL, type NativeShim } from "../bridge/protocol";
import type {
  AppSettings,
  ChatMessage,
  ChatReply,
  HistorySummary,
  PhoneticSuggestions,
  Region,
  ResultReadyPayload,
  SettingsStatus,
  TransformMode,
  TransformResult,
} from "./records";

// Commands without arguments take none at the call site.
type NoArgs = undefined;

// Commands the native side answers: the program's own commands (one row each, in the order
// of the native command table), then the framework's. A name the native side does not know
// answers "Command {name} not found".
export interface CommandMap {
  get_history: { args: { offset?: number; limit?: number }; result: TransformResult[] };
  get_history_summary: { args: { recent: number }; result: HistorySummary };
  stream_chat: { args: { messages: ChatMessage[] }; result: null };
  get_settings: { args: NoArgs; result: AppSettings };
  save_settings: { args: { settings: AppSettings }; result: null };
  clear_history: { args: NoArgs; result: null };
  get_caret_pos: { args: NoArgs; result: { x: number; y: number; height: number } };
  transform_text: {
    args: { payload: { inputText: string; mode: TransformMode } };
    result: TransformResult;
  };
  stop_dictation: { args: { sessionId: number }; result: null };
  get_result_text: { args: NoArgs; result: string };
  get_token_usage: { args: NoArgs; result: number };
  toggle_tovk_bar: { args: NoArgs; result: boolean };
  stop_web_speech: { args: { sessionId?: number | null }; result: null };
  get_result_input: { args: NoArgs; result: string };
  open_voice_input: { args: { targetWindow: string; targetId: string }; result: number };
  transcribe_audio: {
    args: { audioBase64: string; language: string; prompt?: string | null };
    result: string;
  };
  start_web_speech: { args: { sessionId: number; language: string }; result: string };
  clear_web_speech: { args: NoArgs; result: null };
  get_captured_text: { args: NoArgs; result: string };
  commit_voice_text: { args: { sessionId: number; text: string; language: string }; result: null };
  get_result_payload: { args: NoArgs; result: ResultReadyPayload };
  get_captured_image: { args: NoArgs; result: string | null };
  get_settings_status: { args: NoArgs; result: SettingsStatus };
  report_token_usage: { args: { tokens: number }; result: null };
  cancel_voice_input: { args: { sessionId: number }; result: null };
  delete_history_item: { args: { id: string }; result: null };
  open_main_dashboard: { args: NoArgs; result: null };
  close_result_window: { args: NoArgs; result: null };
  get_default_prompts: { args: NoArgs; result: Record<string, string> };
  translate_to_bangla: { args: { text: string }; result: string };
  show_phonetic_popup: { args: { x: number; y: number; suggestionCount: number }; result: null };
  hide_phonetic_popup: { args: NoArgs; result: null };
  apply_transformation: { args: { text: string }; result: null };
  stop_global_phonetic: { args: NoArgs; result: null };
  inject_phonetic_text: {
    args: { bangla: string; wordLen: number; addSpace: boolean };
    result: null;
  };
  close_contextual_menu: { args: NoArgs; result: null };
  ask_followup_question: { args: { messages: ChatMessage[] }; result: ChatReply };
  open_selection_window: { args: NoArgs; result: null };
  start_global_phonetic: { args: NoArgs; result: null };
  dictation_append_text: { args: { sessionId: number; text: string }; result: null };
  open_contextual_ask_ai: { args: { text: string }; result: null };
  close_selection_window: { args: NoArgs; result: null };
  set_phonetic_candidate: { args: { word: string; bangla: string }; result: null };
  set_web_speech_running: { args: { running: boolean }; result: null };
  execute_contextual_mode: { args: { text: string; mode: string }; result: null };
  translate_voice_preview: { args: { text: string; sourceLang: string }; result: string };
  start_floating_dictation: { args: NoArgs; result: number };
  capture_region_and_ask_ai: { args: { region: Region }; result: null };
  ask_result_followup_question: { args: { messages: ChatMessage[] }; result: ChatReply };
  get_bangla_phonetic_suggestions: { args: { word: string }; result: PhoneticSuggestions };
  remember_bangla_phonetic_selection: {
    args: { word: string; selectedIndex: number };
    result: null;
  };
  execute_contextual_mode_with_result: { args: { text: string; mode: string }; result: null };

  // The framework's own commands, named "group:command"; they act on the calling window.
  "window:hide": { args: NoArgs; result: null };
  "window:show": { args: NoArgs; result: null };
  "window:minimize": { args: NoArgs; result: null };
  "window:set_focus": { args: NoArgs; result: null };
  "window:close": { args: NoArgs; result: null };
  "window:start_dragging": { args: NoArgs; result: null };
  "window:toggle_maximize": { args: NoArgs; result: null };
  "window:is_visible": { args: NoArgs; result: boolean };
  "window:is_maximized": { args: NoArgs; result: boolean };
  "window:title": { args: NoArgs; result: string };
  "window:set_theme": { args: { theme: "light" | "dark" | null }; result: null };
  "window:scale_factor": { args: NoArgs; result: number };
  "window:inner_size": { args: NoArgs; result: { width: number; height: number } };
  "window:outer_position": { args: NoArgs; result: { x: number; y: number } };
  "autostart:is_enabled": { args: NoArgs; result: boolean };
  "autostart:enable": { args: NoArgs; result: null };
  "autostart:disable": { args: NoArgs; result: null };
  "opener:open_url": { args: { url: string }; result: null };
  "clipboard:read_text": { args: NoArgs; result: string };
  "clipboard:write_text": { args: { text: string }; result: null };
  "notification:notify": { args: { title: string; body?: string }; result: null };
  "store:get": { args: { store: string; key: string }; result: unknown };
  "store:set": { args: { store: string; key: string; value: unknown }; result: null };
  "store:save": { args: { store: string }; result: null };
}

// The framework commands in the map; every other name is one of the program's commands.
export type FrameworkCommandName = Extract<keyof CommandMap, `${string}:${string}`>;
export type ProgramCommandName = Exclude<keyof CommandMap, FrameworkCommandName>;

// The payloads of the backend events that are not records of ./records.
export interface VoiceSessionStart {
  sessionId: number;
  targetLabel: string;
}
export interface VoiceTextSelected {
  sessionId: number;
  targetId: string;
  text: string;
  language: string;
}
// What the speech page posted, passed on as posted; "bye" and "exited" carry nulls.
export interface WebSpeechUpdate {
  sessionId: number;
  kind: string;
  segments: unknown;
  error: unknown;
  fatal: unknown;
}
export interface PhoneticGlobalUpdate {
  word: string;
  bangla_len: number;
  suggestions: string[];
  selected_index: number;
}
export interface PhoneticTypingState {
  on: boolean;
}

// The dictation screen follows a session from this event on; no native feature begins one.
interface PageOnlyEventMap {
  "dictation-session-start": unknown;
}

// Backend events with their payloads: one row each, in the order of the native event table.
export interface EventMap extends PageOnlyEventMap {
  "settings-changed": AppSettings;
  navigate: string;
  "result-opened": null;
  "result-ready": ResultReadyPayload;
  "voice-session-start": VoiceSessionStart;
  "voice-text-selected": VoiceTextSelected;
  // Sent to the dictation window when the user closes it.
  "dictation-session-stop": null;
  "web-speech-update": WebSpeechUpdate;
  "phonetic-global-update": PhoneticGlobalUpdate;
  // System-wide typing went on or off (the shortcut, the bar, the desktop's input source).
  "phonetic-typing-state": PhoneticTypingState;
  "phonetic-typing-notice": string;
  "chat-stream-chunk": string;
  "chat-stream-done": number;
  "chat-stream-error": string;
  // Sent to a window after its inner size changed.
  "window-resized": null;
}

export type CommandName = keyof CommandMap;
export type CommandArgs<K extends CommandName> = CommandMap[K]["args"];
export type CommandResult<K extends CommandName> = CommandMap[K]["result"];
export type EventName = keyof EventMap;

export const NOT_IN_APP_ERROR = "This page is not running inside Tovra.";

function shim(): NativeShim | undefined {
  if (typeof window === "undefined") return undefined;
  const value = (window as unknown as Record<string, unknown>)[SHIM_GLOBAL];
  if (value && typeof value === "object" && "invoke" in value && "listen" in value) {
    return value as NativeShim;
  }
  return undefined;
}

// True inside a window of the program (the host injected its bridge).
export function isInWebView(): boolean {
  return shim() !== undefined;
}

// Calls a command; resolves with its result or rejects with its error text.
// Outside the program it rejects with NOT_IN_APP_ERROR.
export function invoke<K extends CommandName>(
  cmd: K,
  ...rest: [CommandArgs<K>] extends [undefined] ? [] : [args: CommandArgs<K>]
): Promise<CommandResult<K>> {
  const bridge = shim();
  if (!bridge) return Promise.reject(NOT_IN_APP_ERROR);
  const args = (rest[0] ?? {}) as Record<string, unknown>;
  return bridge.invoke(cmd, args) as Promise<CommandResult<K>>;
}

// The same call with the arguments as one optional value, for code that passes a command's
// arguments through (the store's dependencies).
export function invokeCommand<K extends CommandName>(cmd: K, args?: CommandArgs<K>): Promise<CommandResult<K>> {
  const bridge = shim();
  if (!bridge) return Promise.reject(NOT_IN_APP_ERROR);
  return bridge.invoke(cmd, (args ?? {}) as Record<string, unknown>) as Promise<CommandResult<K>>;
}

// What a page may do to its own window (a frameless title bar drags and maximises it).
export type WindowAction =
  | "hide"
  | "show"
  | "minimize"
  | "set_focus"
  | "close"
  | "start_dragging"
  | "toggle_maximize";

// Whether the calling window is maximised.
export function isMaximized(): Promise<boolean> {
  return invoke("window:is_maximized");
}

// The native theme of the calling window's frame and dialogs.
export function setWindowTheme(theme: "light" | "dark" | null): Promise<null> {
  return invoke("window:set_theme", { theme });
}

export function windowAction(action: WindowAction): Promise<null> {
  return invoke(`window:${action}`);
}

// The launch-at-login entry, kept in step with the run_at_startup setting.
export const autostart = {
  isEnabled: (): Promise<boolean> => invoke("autostart:is_enabled"),
  enable: (): Promise<null> => invoke("autostart:enable"),
  disable: (): Promise<null> => invoke("autostart:disable"),
};

// Opens an http or https address in the default browser; other addresses are refused.
export function openUrl(url: string): Promise<null> {
  return invoke("opener:open_url", { url });
}

// Subscribes to a backend event; returns the function that stops listening.
// Outside the program nothing is ever delivered.
export function listen<E extends EventName>(
  event: E,
  handler: (payload: EventMap[E]) => void,
): () => void {
  const bridge = shim();
  if (!bridge) return () => {};
  return bridge.listen(event, handler as (payload: unknown) => void);
}

// An error object's message, else the value as text.
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}
