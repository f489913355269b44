import type { TextTable } from "../../lib/i18n";

export const DICTATION_BUTTON_TEXT = {
  liveVoiceDictation: { en: "Live voice dictation", bn: "লাইভ ভয়েস ডিকটেশন" },
  listening: { en: "Listening...", bn: "শুনছে..." },
  starting: { en: "Starting...", bn: "শুরু হচ্ছে..." },
  voice: { en: "Voice", bn: "ভয়েস" },
} as const satisfies TextTable;
