import { modeLabel, say, type Pair, type TextTable } from "../../lib/i18n";
import type { UiLanguage } from "../../lib/records";

// The marker the writing shortcut leaves on the clipboard; it is never a selection.
export const CAPTURE_SENTINEL = "__TOVK_EMPTY__";
export const MAX_ROWS = 6;
export const PREVIEW_LENGTH = 42;
export const CAPTURE_RETRY_WAITS_MS = [140, 220] as const;

export interface QuickAction {
  id: string;
  // Where the screen reader's label differs from the shown one (Bangla only).
  accessibleBn?: string;
  description: Pair;
  icon: string;
  resultType: boolean;
  languageRow: boolean;
}

export const QUICK_ACTIONS: readonly QuickAction[] = [
  {
    id: "polish",
    accessibleBn: "ঘষেমেজে নিন",
    description: { en: "Improve clarity and flow", bn: "স্বচ্ছতা ও প্রবাহ উন্নত করুন" },
    icon: "ink_pen",
    resultType: false,
    languageRow: false,
  },
  {
    id: "humanize",
    description: { en: "Rewrite stiff AI-style patterns", bn: "কৃত্রিম লেখার ধরন ঠিক করুন" },
    icon: "auto_fix_high",
    resultType: true,
    languageRow: false,
  },
  {
    id: "formalize",
    description: { en: "Use a polished business tone", bn: "পরিশীলিত ব্যবসায়িক টোন ব্যবহার করুন" },
    icon: "business_center",
    resultType: false,
    languageRow: false,
  },
  {
    id: "informalize",
    description: { en: "Make the writing warm and natural", bn: "লেখাকে আরও উষ্ণ ও স্বাভাবিক করুন" },
    icon: "sentiment_satisfied",
    resultType: false,
    languageRow: false,
  },
  {
    id: "expand",
    description: { en: "Add useful detail and context", bn: "প্রয়োজনীয় বিস্তারিত ও প্রেক্ষাপট যোগ করুন" },
    icon: "unfold_more",
    resultType: false,
    languageRow: false,
  },
  {
    id: "contract",
    description: { en: "Keep the meaning with fewer words", bn: "অর্থ ঠিক রেখে কম শব্দে লিখুন" },
    icon: "compress",
    resultType: false,
    languageRow: false,
  },
  {
    id: "explain",
    accessibleBn: "এআইকে জিজ্ঞাসা করুন",
    description: { en: "Chat about the selected text", bn: "নির্বাচিত লেখা নিয়ে কথা বলুন" },
    icon: "forum",
    resultType: true,
    languageRow: false,
  },
  {
    id: "translate_bn",
    description: { en: "Translate naturally", bn: "স্বাভাবিকভাবে অনুবাদ করুন" },
    icon: "translate",
    resultType: true,
    languageRow: true,
  },
  {
    id: "email_writer",
    description: { en: "Turn this into an email", bn: "এটিকে ইমেইলে রূপ দিন" },
    icon: "mail",
    resultType: true,
    languageRow: false,
  },
];

// The language row's own label, for each direction; the other rows show the mode label.
const LANGUAGE_LABELS = {
  forward: { en: "English to Bangla", bn: "ইংরেজি থেকে বাংলা" },
  reversed: { en: "Bangla to English", bn: "বাংলা থেকে ইংরেজি" },
} as const satisfies TextTable;

const BY_ID = new Map(QUICK_ACTIONS.map((action) => [action.id, action]));

// The rows in priority order: known ids once each, at most six, then Ask AI when missing.
export function buildRows(priorityOrder: readonly string[] | null | undefined): QuickAction[] {
  const order = priorityOrder && priorityOrder.length > 0 ? priorityOrder : QUICK_ACTIONS.map((a) => a.id);
  const ids: string[] = [];
  for (const id of [...order, ...QUICK_ACTIONS.map((a) => a.id)])
    if (BY_ID.has(id) && !ids.includes(id)) ids.push(id);
  const rows = ids.slice(0, MAX_ROWS);
  if (!rows.includes("explain")) rows.push("explain");
  return rows.map((id) => BY_ID.get(id)!);
}

export function autoRunDelayMs(autoSelectDelay: number | null | undefined): number {
  return Math.max(0.1, autoSelectDelay || 0.5) * 1000;
}

export function isValidCapture(text: unknown): text is string {
  return typeof text === "string" && text !== "" && text !== CAPTURE_SENTINEL;
}

// The header's quote of the captured text: white space collapsed, at most 42 characters.
export function capturePreview(text: string): string {
  const cut = text.replace(/\s+/g, " ").slice(0, PREVIEW_LENGTH);
  return `"${cut}${text.length > PREVIEW_LENGTH ? "..." : ""}"`;
}

export function actionLabel(action: QuickAction, language: UiLanguage, reversed = false): string {
  if (!action.languageRow) return modeLabel(action.id, language);
  return say(language, LANGUAGE_LABELS[reversed ? "reversed" : "forward"]);
}

export function actionAccessibleLabel(action: QuickAction, language: UiLanguage, reversed = false): string {
  if (language === "bn" && action.accessibleBn) return action.accessibleBn;
  return actionLabel(action, language, reversed);
}
