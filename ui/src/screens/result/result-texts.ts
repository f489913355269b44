import type { Pair, TextTable } from "../../lib/i18n";

export const RESULT_TITLES: Readonly<Record<string, Pair>> = {
  explain: { en: "Ask AI", bn: "এআইকে জিজ্ঞাসা" },
  translate_bn: { en: "Translation", bn: "অনুবাদ" },
  polish: { en: "Polished text", bn: "ঘষেমেজে নেওয়া লেখা" },
  humanize: { en: "Humanized text", bn: "স্বাভাবিক করা লেখা" },
  formalize: { en: "Professional version", bn: "পেশাদার সংস্করণ" },
  informalize: { en: "Conversational version", bn: "কথোপকথনের ভঙ্গি" },
  expand: { en: "Expanded text", bn: "বিস্তারিত লেখা" },
  contract: { en: "Shortened text", bn: "সংক্ষিপ্ত লেখা" },
  prompt_engineer: { en: "Improved prompt", bn: "উন্নত প্রম্পট" },
  email_writer: { en: "Tovra email", bn: "টোভরার ইমেইল" },
};

export const RESULT_TEXT = {
  fallbackTitle: { en: "Tovra result", bn: "টোভরার ফলাফল" },
  you: { en: "You", bn: "আপনি" },
  subtitleExplain: { en: "Chat grounded in your selected text", bn: "নির্বাচিত লেখার প্রসঙ্গে কথা বলুন" },
  subtitle: { en: "Ask a follow-up below", bn: "নিচে ফলো-আপ জিজ্ঞাসা করুন" },
  humanize: { en: "Humanize text", bn: "স্বাভাবিক করুন" },
  copyAll: { en: "Copy conversation", bn: "কথোপকথন কপি করুন" },
  close: { en: "Close", bn: "বন্ধ করুন" },
  loadFailed: {
    en: "The result could not be loaded. Please close this window and try again.",
    bn: "ফলাফল লোড করা যায়নি। এই উইন্ডোটি বন্ধ করে আবার চেষ্টা করুন।",
  },
  working: { en: "Tovra is working…", bn: "টোভরা কাজ করছে…" },
  clean: { en: "Clean pass", bn: "পরিষ্কার ফলাফল" },
  remain: { en: "patterns remain", bn: "ধরণ রয়ে গেছে" },
  translationHeading: { en: "Bangla Translation", bn: "বাংলা অনুবাদ" },
  translationUnavailable: { en: "Translation unavailable", bn: "অনুবাদ পাওয়া যায়নি" },
  context: { en: "Selected context", bn: "নির্বাচিত প্রসঙ্গ" },
  emptyTitle: { en: "What would you like to know?", bn: "আপনি কী জানতে চান?" },
  emptyText: { en: "Ask a question or continue exploring the selected topic.", bn: "প্রশ্ন করুন বা নির্বাচিত বিষয়টি নিয়ে আরও আলোচনা করুন।" },
  capturedRegion: { en: "Captured region", bn: "ধরা অংশ" },
  copy: { en: "Copy", bn: "কপি" },
  copied: { en: "Copied", bn: "কপি হয়েছে" },
  followupFailed: {
    en: "I could not complete that follow-up. Check your connection and try again.",
    bn: "এই ফলো-আপটি সম্পন্ন করা যায়নি। সংযোগ পরীক্ষা করে আবার চেষ্টা করুন।",
  },
  placeholderExplain: { en: "Ask anything about this text…", bn: "এই লেখা নিয়ে যা খুশি জিজ্ঞাসা করুন…" },
  placeholder: { en: "Ask a follow-up…", bn: "ফলো-আপ জিজ্ঞাসা করুন…" },
  send: { en: "Send follow-up", bn: "ফলো-আপ পাঠান" },
} as const satisfies TextTable;
