import type { TextTable } from "../lib/i18n";

// The dictation button and its language toggle, on every composer that dictates.
export const DICTATION_BUTTON_TEXT = {
  liveVoiceDictation: { en: "Live voice dictation", bn: "লাইভ ভয়েস ডিকটেশন" },
  listening: { en: "Listening...", bn: "শুনছে..." },
  starting: { en: "Starting...", bn: "শুরু হচ্ছে..." },
  voice: { en: "Voice", bn: "ভয়েস" },
} as const satisfies TextTable;

export const DICTATION_LANGUAGE_TEXT = {
  dictationLanguage: { en: "Voice dictation language", bn: "ভয়েস ডিকটেশনের ভাষা" },
  dictateInBangla: { en: "Dictate in Bangla", bn: "বাংলায় ডিকটেশন" },
  dictateInEnglish: { en: "Dictate in English", bn: "ইংরেজিতে ডিকটেশন" },
} as const satisfies TextTable;
