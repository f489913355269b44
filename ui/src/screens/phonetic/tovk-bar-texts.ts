import type { TextTable } from "../../lib/i18n";

export const TOVK_BAR_TEXT = {
  title: { en: "TOVK Bar", bn: "TOVK বার" },
  dictation: { en: "Voice dictation", bn: "ভয়েস ডিক্টেশন" },
  dictate: { en: "Dictate", bn: "ডিক্টেট" },
  typingLanguage: { en: "Typing language", bn: "টাইপিংয়ের ভাষা" },
  hide: { en: "Hide bar", bn: "বার লুকান" },
} as const satisfies TextTable;
