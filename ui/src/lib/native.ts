// The one way screens reach the native side. Every command and event is listed here with
// its argument and result types, so a renamed command or a wrong argument fails to compile.
import { SHIM_GLOBAL, type NativeShim } from "../bridge/protocol";

// Commands without arguments take none at the call site.
type NoArgs = undefined;

// Commands the native side answers. Subsystems add theirs here as they land.
export interface CommandMap {
  ping: { args: NoArgs; result: "pong" };
  // The framework's own commands, named "group:command"; they act on the calling window.
  "window:hide": { args: NoArgs; result: null };
  "window:show": { args: NoArgs; result: null };
  "window:minimize": { args: NoArgs; result: null };
  "window:set_focus": { args: NoArgs; result: null };
  "window:close": { args: NoArgs; result: null };
  "window:start_dragging": { args: NoArgs; result: null };
  "window:toggle_maximize": { args: NoArgs; result: null };
  "window:is_visible": { args: NoArgs; result: boolean };
  "autostart:is_enabled": { args: NoArgs; result: boolean };
  "autostart:enable": { args: NoArgs; result: null };
  "autostart:disable": { args: NoArgs; result: null };
  "opener:open_url": { args: { url: string }; result: null };
}

// Backend events; payloads are validated where they are used.
export interface EventMap {
  "settings-changed": unknown;
  navigate: unknown;
  "result-opened": unknown;
  "result-ready": unknown;
  "voice-session-start": unknown;
  "voice-text-selected": unknown;
  "web-speech-update": unknown;
  "phonetic-global-update": unknown;
  "chat-stream-chunk": unknown;
  "chat-stream-done": unknown;
  "chat-stream-error": unknown;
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

// What a page may do to its own window (a frameless title bar drags and maximises it).
export type WindowAction =
  | "hide"
  | "show"
  | "minimize"
  | "set_focus"
  | "close"
  | "start_dragging"
  | "toggle_maximize";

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
