import type { TextTable } from "../../lib/i18n";

export const TOVK_BAR_TEXT = {
  title: { en: "TOVK Bar", bn: "TOVK বার" },
  dictation: { en: "Voice dictation", bn: "ভয়েস ডিক্টেশন" },
  dictate: { en: "Dictate", bn: "ডিক্টেট" },
  typingLanguage: { en: "Typing language", bn: "টাইপিংয়ের ভাষা" },
  hide: { en: "Hide bar", bn: "বার লুকান" },
  noInputMethod: {
    en: "Neither IBus nor Fcitx5 runs on this desktop, so Tovra types through its own key grab, which some applications do not take exactly. Start IBus or Fcitx5 with the session for Bangla typing everywhere.",
    bn: "এই ডেস্কটপে IBus বা Fcitx5 চলছে না, তাই Tovra নিজেই কী ধরে টাইপ করছে, যা কিছু অ্যাপে ঠিকমতো পৌঁছায় না। সব জায়গায় বাংলা টাইপিংয়ের জন্য সেশনের সাথে IBus বা Fcitx5 চালু করুন।",
  },
} as const satisfies TextTable;
