import type { TextTable } from "../../lib/i18n";

export const HOTKEY_RECORDER_TEXT = {
  capturingInput: { en: "Capturing input…", bn: "ইনপুট নেওয়া হচ্ছে…" },
  activationShortcut: { en: "Activation shortcut", bn: "চালু করার শর্টকাট" },
  pressTheShortcutKeys: { en: "Press the shortcut keys…", bn: "শর্টকাটের কী-গুলো চাপুন…" },
  cancel: { en: "Cancel", bn: "বাতিল" },
  record: { en: "Record", bn: "নতুন শর্টকাট দিন" },
  recordingPressEscTo: { en: "Recording… Press Esc to cancel", bn: "রেকর্ড হচ্ছে… বাতিল করতে Esc চাপুন" },
  commonPresets: { en: "Common presets", bn: "প্রচলিত শর্টকাট" },
  windowsShortcut: {
    en: "“{shortcut}” is a Windows shortcut. Using it here would break normal copy and paste.",
    bn: "“{shortcut}” একটি Windows শর্টকাট। এখানে ব্যবহার করলে সাধারণ কপি-পেস্ট আর কাজ করবে না।",
  },
} as const satisfies TextTable;
