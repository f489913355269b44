import type { TextTable } from "../../lib/i18n";

export const DASHBOARD_TEXT = {
  preparingTovra: { en: "Preparing Tovra…", bn: "Tovra প্রস্তুত হচ্ছে…" },
  tovraCouldNotLoad: { en: "Tovra could not load your settings", bn: "Tovra-এর সেটিংস লোড করা যায়নি" },
  tryAgainIfThis: {
    en: "Try again. If this continues, restart Tovra.",
    bn: "আবার চেষ্টা করুন। সমস্যা থাকলে Tovra পুনরায় চালু করুন।",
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
