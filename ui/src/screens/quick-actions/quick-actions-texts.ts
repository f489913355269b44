import type { TextTable } from "../../lib/i18n";

export const QUICK_ACTIONS_TEXT = {
  noSelectedTextWas: {
    en: "No selected text was found. Select text and try again.",
    bn: "কোনো নির্বাচিত লেখা পাওয়া যায়নি। আবার চেষ্টা করুন।",
  },
  thisActionCouldNot: {
    en: "This action could not be completed. Check your connection and try again.",
    bn: "অ্যাকশনটি সম্পন্ন করা যায়নি। ইন্টারনেট সংযোগ পরীক্ষা করে আবার চেষ্টা করুন।",
  },
  readingSelectedText: { en: "Reading selected text...", bn: "নির্বাচিত লেখা পড়া হচ্ছে..." },
  quickActions: { en: "Quick actions", bn: "দ্রুত অ্যাকশন" },
  arrowKeysNavigate: { en: "Arrow keys navigate", bn: "ঘুরে দেখতে ↑/↓ চাপুন" },
  enterToChoose: { en: "Enter to choose", bn: "বেছে নিতে Enter চাপুন" },
  default: { en: "Default", bn: "ডিফল্ট" },
  swapLanguageDirection: { en: "Swap language direction", bn: "ভাষার দিক বদলান" },
} as const satisfies TextTable;
