// Every visible text goes through `localize`; the language comes from the settings, or
// before they load from the cache the last session left.
import type { AppSettings, UiLanguage } from "./records";
import { readStored, STORAGE_KEYS, writeStored } from "./storage";

export function localize(language: UiLanguage, english: string, bangla: string): string {
  return language === "bn" ? bangla : english;
}

export function readCachedUiLanguage(): UiLanguage {
  return readStored(STORAGE_KEYS.uiLanguage) === "bn" ? "bn" : "en";
}

export function cacheUiLanguage(language: string): void {
  writeStored(STORAGE_KEYS.uiLanguage, language);
}

export function uiLanguageOf(settings: Pick<AppSettings, "ui_language"> | null): UiLanguage {
  if (!settings) return readCachedUiLanguage();
  return settings.ui_language === "bn" ? "bn" : "en";
}

export function cacheAppearance(settings: Pick<AppSettings, "theme" | "ui_language">): void {
  writeStored(STORAGE_KEYS.theme, settings.theme);
  cacheUiLanguage(uiLanguageOf(settings));
}

// Bangla numbers use Bangla digits.
export function formatNumber(language: UiLanguage, value: number): string {
  return language === "bn" ? value.toLocaleString("bn-BD") : value.toLocaleString();
}

// Latin digits of a text written as Bangla digits in Bangla ("03:05" -> "০৩:০৫").
export function localDigits(language: UiLanguage, text: string): string {
  return language === "bn" ? text.replace(/[0-9]/g, (d) => String.fromCharCode(0x09e6 + Number(d))) : text;
}

export function formatDecimal(language: UiLanguage, value: number, digits = 1): string {
  return value.toLocaleString(language === "bn" ? "bn-BD" : "en-US", {
    minimumFractionDigits: digits,
    maximumFractionDigits: digits,
  });
}

export type Pair = { en: string; bn: string };

const MODE_LABELS: Record<string, Pair> = {
  prompt_engineer: { en: "Prompt Engineer", bn: "প্রম্পট ইঞ্জিনিয়ার" },
  polish: { en: "Polish", bn: "ঘষেমেজে ঠিক করুন" },
  humanize: { en: "Humanize", bn: "স্বাভাবিক করুন" },
  formalize: { en: "Professional", bn: "পেশাদার" },
  informalize: { en: "Conversational", bn: "কথোপকথনের ভঙ্গি" },
  expand: { en: "Expand", bn: "বিস্তারিত করুন" },
  contract: { en: "Shorten", bn: "সংক্ষিপ্ত করুন" },
  explain: { en: "Ask AI", bn: "এআইকে জিজ্ঞাসা" },
  translate_bn: { en: "Bangla", bn: "বাংলা" },
  email_writer: { en: "Email Writer", bn: "ইমেইল লেখক" },
};

// A mode without a label is shown as its id.
export function modeLabel(mode: string, language: UiLanguage): string {
  const label = Object.hasOwn(MODE_LABELS, mode) ? MODE_LABELS[mode] : undefined;
  return label ? localize(language, label.en, label.bn) : mode;
}

export type TextTable = Readonly<Record<string, Pair>>;

// A screen's {en, bn} table read in one language: `textsIn(language, TEXT).title`.
export function textsIn<T extends TextTable>(language: UiLanguage, table: T): { readonly [K in keyof T]: string } {
  const out = {} as { [K in keyof T]: string };
  for (const key of Object.keys(table) as Array<keyof T>) out[key] = language === "bn" ? table[key]!.bn : table[key]!.en;
  return out;
}

export function say(language: UiLanguage, pair: Pair): string {
  return localize(language, pair.en, pair.bn);
}
