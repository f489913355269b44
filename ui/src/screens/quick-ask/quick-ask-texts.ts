import type { TextTable } from "../../lib/i18n";

export const QUICK_ASK_TEXT = {
  title: { en: "Quick Ask", bn: "দ্রুত জিজ্ঞাসা" },
  ask: { en: "Ask Tovra", bn: "টোভরাকে জিজ্ঞাসা" },
  firstPlaceholder: { en: "What's on your mind?", bn: "মনে কী আছে?" },
  followUpPlaceholder: { en: "Ask a follow-up...", bn: "আরও কিছু জিজ্ঞাসা করুন..." },
  starting: { en: "Starting...", bn: "চালু হচ্ছে..." },
  listening: { en: "Listening...", bn: "শুনছে..." },
  dictate: { en: "Voice dictation", bn: "ভয়েস ডিকটেশন" },
  bangla: { en: "Bangla", bn: "বাংলা" },
  phonetic: { en: "Phonetic input", bn: "ফোনেটিক ইনপুট" },
  quickActions: { en: "Quick Actions", bn: "দ্রুত অ্যাকশন" },
  close: { en: "Close", bn: "বন্ধ করুন" },
  characters: { en: "characters", bn: "অক্ষর" },
  clear: { en: "Clear", bn: "মুছুন" },
  fullChat: { en: "Full chat", bn: "পূর্ণ চ্যাট" },
  waiting: { en: "Waiting for the answer", bn: "উত্তরের অপেক্ষা" },
} as const satisfies TextTable;
