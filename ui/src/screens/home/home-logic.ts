// The home screen's fixed choices and the small formatting it needs.
import type { UiLanguage } from "../../lib/records";

// The home composer's writing modes (explain and translate_bn have their own places).
export const WRITE_MODES = ["polish", "humanize", "formalize", "informalize", "expand", "contract", "email_writer"] as const;

export type ComposerMode = "ask" | "write";

export const IDEAS = [
  {
    title: { en: "Write a clear follow-up email", bn: "একটি পরিষ্কার ফলো-আপ ইমেইল লিখুন" },
    text: { en: "Tovra a concise follow-up email from these notes: ", bn: "এই নোটগুলো থেকে একটি সংক্ষিপ্ত ফলো-আপ ইমেইল লিখুন: " },
    mode: "email_writer",
    icon: "mail",
  },
  {
    title: { en: "Polish something rough", bn: "অগোছালো লেখা পরিশীলিত করুন" },
    text: { en: "Polish this while keeping my voice: ", bn: "আমার লেখার ভঙ্গি রেখে এটিকে পরিশীলিত করুন: " },
    mode: "polish",
    icon: "ink_pen",
  },
  {
    title: { en: "Make a long tovra concise", bn: "লম্বা টোভরা সংক্ষিপ্ত করুন" },
    text: { en: "Shorten this without losing important details: ", bn: "গুরুত্বপূর্ণ তথ্য না হারিয়ে এটিকে সংক্ষিপ্ত করুন: " },
    mode: "contract",
    icon: "compress",
  },
] as const;

export type Idea = (typeof IDEAS)[number];

// Building a date format is costly (the first one loads the locale's data): one per language
// serves every entry, and Home builds it while idle, before it draws its latest work.
const dateFormats = new Map<UiLanguage, Intl.DateTimeFormat>();

export function shortDateFormat(language: UiLanguage): Intl.DateTimeFormat {
  let format = dateFormats.get(language);
  if (!format) {
    format = new Intl.DateTimeFormat(language === "bn" ? "bn-BD" : undefined, { month: "short", day: "numeric" });
    dateFormats.set(language, format);
  }
  return format;
}

export function shortDate(timestamp: string, language: UiLanguage): string {
  const date = new Date(timestamp);
  if (Number.isNaN(date.getTime())) return "";
  return shortDateFormat(language).format(date);
}

// The writing mode the composer shows: the active one when it is a writing mode.
export function writeModeOf(activeMode: string): (typeof WRITE_MODES)[number] {
  return (WRITE_MODES as readonly string[]).includes(activeMode) ? (activeMode as (typeof WRITE_MODES)[number]) : "polish";
}
