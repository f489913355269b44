import type { AppSettings } from "../../lib/records";

export const HOTKEY_PRESETS = ["Alt+R", "Alt+Space", "F1", "Alt+Q", "Ctrl+Alt+R", "Shift+Alt+R", "F2", "F8"] as const;

export const CUSTOM_PROMPT_MODES = [
  "polish",
  "humanize",
  "formalize",
  "informalize",
  "expand",
  "contract",
  "explain",
  "translate_bn",
  "email_writer",
] as const;

// The fields the screen edits; priority_order has its own screen and is not compared.
const COMPARED_FIELDS = [
  "profile_name",
  "groq_api_key",
  "preview_panel",
  "hotkey",
  "prompt_style",
  "run_at_startup",
  "auto_select_delay",
  "theme",
  "ui_language",
  "quick_ask_hotkey",
  "voice_hotkey",
  "phonetic_hotkey",
  "quick_ask_close_on_blur",
  "show_tovk_bar",
  "voice_primary_language",
  "show_translation_card",
] as const satisfies ReadonlyArray<keyof AppSettings>;

// Whether the working copy differs from the saved record; an absent custom prompt counts
// as the empty text.
export function settingsDiffer(working: AppSettings, saved: AppSettings): boolean {
  if (COMPARED_FIELDS.some((field) => working[field] !== saved[field])) return true;
  const a = working.custom_prompts ?? {};
  const b = saved.custom_prompts ?? {};
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) if ((a[key] ?? "") !== (b[key] ?? "")) return true;
  return false;
}

// The delay the badge and the slider show: 0.5 when unset.
export function shownDelay(delay: number | undefined): number {
  return delay ? delay : 0.5;
}

// Shortcut recording: the name of a pressed key as shortcuts spell it.
export function keyName(key: string): string {
  switch (key) {
    case "Control":
      return "Ctrl";
    case "Meta":
      return "Super";
    case " ":
      return "Space";
    case "Escape":
      return "Esc";
    default:
      return [...key].length === 1 ? key.toUpperCase() : key;
  }
}

const MODIFIER_ORDER = ["Alt", "Ctrl", "Shift", "Super"];
const CLIPBOARD_KEYS = new Set(["C", "V", "X", "A", "Z", "Y", "S"]);

export function isModifierKey(key: string): boolean {
  return key === "Control" || key === "Alt" || key === "Shift" || key === "Meta";
}

// What recording the captured names gives: the new shortcut text, or the shortcut that is
// refused because it would take the system's editing keys.
export function recordedShortcut(captured: readonly string[]): { shortcut: string } | { refused: string } | null {
  const modifiers = MODIFIER_ORDER.filter((m) => captured.includes(m));
  const main = captured.find((name) => !MODIFIER_ORDER.includes(name));
  if (main === undefined) return null;
  if (modifiers.length === 1 && (modifiers[0] === "Ctrl" || modifiers[0] === "Super") && CLIPBOARD_KEYS.has(main))
    return { refused: `${modifiers[0]}+${main}` };
  return { shortcut: [...modifiers, main].join("+") };
}

// The working copy after the saved record changed from `before` to `after` (saved in
// another window, or normalised by the backend): fields edited here keep their edit, the
// others follow the saved record. Answers `working` itself when nothing changes.
export function rebaseWorkingCopy(working: AppSettings, before: AppSettings, after: AppSettings): AppSettings {
  const next: AppSettings = { ...working };
  let changed = false;
  for (const key of Object.keys(after) as Array<keyof AppSettings>) {
    if (key === "custom_prompts") continue;
    if (sameValue(working[key], before[key]) && !sameValue(working[key], after[key])) {
      (next as unknown as Record<string, unknown>)[key] = structuredClone(after[key]);
      changed = true;
    }
  }
  const prompts = { ...(working.custom_prompts ?? {}) };
  const keys = new Set([...Object.keys(before.custom_prompts ?? {}), ...Object.keys(after.custom_prompts ?? {})]);
  for (const key of keys) {
    const mine = prompts[key] ?? "";
    const old = before.custom_prompts?.[key] ?? "";
    const now = after.custom_prompts?.[key];
    if (mine === old && mine !== (now ?? "")) {
      if (now === undefined) delete prompts[key];
      else prompts[key] = now;
      changed = true;
    }
  }
  if (!changed) return working;
  next.custom_prompts = prompts;
  return next;
}

function sameValue(a: unknown, b: unknown): boolean {
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((v, i) => v === b[i]);
  return a === b;
}

export type SettingsStatus = "link" | "save" | "saving" | "saved" | "dirty" | "clean";

// The status line beside the save button: the first state that applies.
export function settingsStatus(s: { errorKind: "none" | "save" | "link"; saving: boolean; saved: boolean; dirty: boolean }): SettingsStatus {
  if (s.errorKind !== "none") return s.errorKind;
  if (s.saving) return "saving";
  if (s.saved) return "saved";
  return s.dirty ? "dirty" : "clean";
}

// What the instructions editor shows: the user's own text, else the built-in one.
export function instructionsText(customPrompts: Record<string, string> | undefined, defaults: Record<string, string>, mode: string): string {
  const own = customPrompts?.[mode] ?? "";
  return own !== "" ? own : (defaults[mode] ?? "");
}
