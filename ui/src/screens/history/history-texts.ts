import type { TextTable } from "../../lib/i18n";

export const NEW_TOVRA = { en: "New tovra", bn: "নতুন টোভরা" } as const;
export const FIRST_TOVRA = { en: "Create your first tovra", bn: "আপনার প্রথম টোভরা তৈরি করুন" } as const;

export const HISTORY_TEXT = {
  title: { en: "History", bn: "ইতিহাস" },
  newTovra: NEW_TOVRA,
  firstTovra: FIRST_TOVRA,
  clean: { en: "Clean", bn: "পরিষ্কার" },
  remain: { en: "remain", bn: "বাকি" },
  copy: { en: "Copy", bn: "কপি" },
  copied: { en: "Copied", bn: "কপি হয়েছে" },
  original: { en: "Original text", bn: "মূল লেখা" },
  refined: { en: "Refined result", bn: "পরিমার্জিত ফলাফল" },
  reuse: { en: "Reuse original", bn: "মূল লেখাটি আবার ব্যবহার করুন" },
  copyResult: { en: "Copy result", bn: "ফলাফল কপি করুন" },
  delete: { en: "Delete this task", bn: "এই কাজটি মুছুন" },
  search: { en: "Search your writing history", bn: "আপনার লেখার ইতিহাস খুঁজুন" },
  clearSearch: { en: "Clear search", bn: "খোঁজ মুছুন" },
  clearQuestion: { en: "Clear everything?", bn: "সব মুছে ফেলবেন?" },
  clear: { en: "Clear", bn: "মুছুন" },
  cancel: { en: "Cancel", bn: "বাতিল" },
  clearHistory: { en: "Clear history", bn: "ইতিহাস মুছুন" },
  noMatch: { en: "Nothing matches that search", bn: "এই খোঁজে কিছু পাওয়া যায়নি" },
  noMatchText: { en: "Try a different word, writing mode, or phrase.", bn: "অন্য শব্দ, লেখার ধরন বা বাক্যাংশ চেষ্টা করুন।" },
  empty: { en: "A clean page for now", bn: "এখনও ইতিহাস খালি" },
  emptyText: {
    en: "Once you transform text, it will be saved here so you can reuse it later.",
    bn: "আপনি কোনো লেখা রূপান্তর করলে তা এখানে সংরক্ষিত থাকবে, যাতে পরে আবার ব্যবহার করতে পারেন।",
  },
} as const satisfies TextTable;
