import type { TextTable } from "../../lib/i18n";

export const DASHBOARD_TEXT = {
  preparingTovra: { en: "Preparing Tovra…", bn: "টোভরা প্রস্তুত হচ্ছে…" },
  tovraCouldNotLoad: { en: "Tovra could not load your settings", bn: "টোভরার সেটিংস লোড করা যায়নি" },
  tryAgainIfThis: {
    en: "Try again. If this continues, restart Tovra.",
    bn: "আবার চেষ্টা করুন। সমস্যা থাকলে টোভরা পুনরায় চালু করুন।",
  },
  tryAgain: { en: "Try again", bn: "আবার চেষ্টা করুন" },
  unsavedChanges: { en: "Unsaved changes", bn: "অসংরক্ষিত পরিবর্তন" },
  youHaveUnsavedChanges: {
    en: "You have unsaved changes in settings. If you leave now, these changes will be lost permanently.",
    bn: "সেটিংসে কিছু পরিবর্তন সংরক্ষণ করা হয়নি। এখনই চলে গেলে এই পরিবর্তনগুলো চিরতরে হারিয়ে যাবে।",
  },
  keepEditing: { en: "Keep editing", bn: "এডিট করতে থাকুন" },
  leaveAnyway: { en: "Leave anyway", bn: "চলে যান" },
} as const satisfies TextTable;

export const SIDEBAR_TEXT = {
  askChat: { en: "Ask Chat", bn: "জিজ্ঞাসা ও চ্যাট" },
  studio: { en: "Studio", bn: "স্টুডিও" },
  newSession: { en: "New session", bn: "নতুন সেশন" },
  newChat: { en: "New chat", bn: "নতুন চ্যাট" },
  pinned: { en: "Pinned", bn: "পিন করা" },
  recents: { en: "Recents", bn: "সাম্প্রতিক" },
  pinChat: { en: "Pin chat", bn: "চ্যাট পিন করুন" },
  unpinChat: { en: "Unpin chat", bn: "চ্যাট আনপিন করুন" },
  deleteChat: { en: "Delete chat", bn: "চ্যাট মুছুন" },
  openHistory: { en: "Open history", bn: "ইতিহাস খুলুন" },
  noRecents: { en: "Your recent chats will appear here.", bn: "আপনার সাম্প্রতিক চ্যাট এখানে দেখা যাবে।" },
  editProfile: { en: "Edit profile details", bn: "প্রোফাইলের তথ্য সম্পাদনা করুন" },
  switchTheme: { en: "Switch theme", bn: "থিম পরিবর্তন করুন" },
  switchLanguage: { en: "Switch language", bn: "ভাষা পরিবর্তন করুন" },
  openSettings: { en: "Open settings", bn: "সেটিংস খুলুন" },
} as const satisfies TextTable;

export const TITLE_BAR_TEXT = {
  back: { en: "Go back", bn: "পেছনে যান" },
  forward: { en: "Go forward", bn: "সামনে যান" },
  dictationLanguage: { en: "Voice dictation language", bn: "ভয়েস ডিকটেশনের ভাষা" },
  minimize: { en: "Minimize", bn: "ছোট করুন" },
  maximize: { en: "Maximize", bn: "বড় করুন" },
  restore: { en: "Restore down", bn: "আগের আকারে ফেরান" },
  close: { en: "Close", bn: "বন্ধ করুন" },
} as const satisfies TextTable;

export const PROFILE_TEXT = {
  title: { en: "Profile details", bn: "প্রোফাইলের তথ্য" },
  description: {
    en: "Choose the name shown in the sidebar and across your Tovra workspace.",
    bn: "সাইডবার এবং আপনার টোভরা ওয়ার্কস্পেসে যে নামটি দেখাবে সেটি ঠিক করুন।",
  },
  saving: { en: "Saving...", bn: "সংরক্ষণ হচ্ছে..." },
  save: { en: "Save profile", bn: "প্রোফাইল সংরক্ষণ করুন" },
  cancel: { en: "Cancel", bn: "বাতিল" },
  close: { en: "Close", bn: "বন্ধ করুন" },
  displayName: { en: "Display name", bn: "প্রদর্শনের নাম" },
  namePlaceholder: { en: "Enter your name", bn: "আপনার নাম লিখুন" },
} as const satisfies TextTable;

export const NAV_TEXT = {
  home: { en: "Home", bn: "হোম" },
  studio: { en: "Studio", bn: "স্টুডিও" },
  chat: { en: "Chat", bn: "চ্যাট" },
  priorities: { en: "Priorities", bn: "অগ্রাধিকার" },
  history: { en: "History", bn: "ইতিহাস" },
  settings: { en: "Settings", bn: "সেটিংস" },
  mobileNavigation: { en: "Mobile navigation", bn: "মোবাইল নেভিগেশন" },
} as const satisfies TextTable;
