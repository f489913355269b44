// The dictation screen's texts, and the errors it can show.
export const HUD_TEXTS = {
  dictating: { en: "Dictating", bn: "ডিকটেশন চলছে" },
  ready: { en: "Ready", bn: "প্রস্তুত" },
  chars: { en: "ch", bn: "অক্ষর" },
  streams: { en: "Text streams to your cursor. Esc to stop.", bn: "লেখা আপনার কার্সরে চলে যাবে। থামাতে Esc চাপুন।" },
  starting: { en: "Starting mic…", bn: "মাইক চালু হচ্ছে…" },
  stop: { en: "Stop dictation (Esc)", bn: "ডিকটেশন বন্ধ করুন (Esc)" },
  noMic: {
    en: "No microphone found or permission denied.",
    bn: "মাইক্রোফোন পাওয়া যায়নি বা অনুমতি দেওয়া হয়নি।",
  },
  noFormat: {
    en: "This device cannot record voice in a supported audio format.",
    bn: "এই ডিভাইসে সমর্থিত অডিও ফরম্যাটে ভয়েস রেকর্ড করা যাচ্ছে না।",
  },
  transcribeFailed: {
    en: "Speech could not be transcribed. Check your connection and try again.",
    bn: "কথা লিখে নেওয়া যায়নি। ইন্টারনেট সংযোগ পরীক্ষা করে আবার চেষ্টা করুন।",
  },
  appendFailed: {
    en: "Dictated text could not be inserted into the active app.",
    bn: "ডিকটেশনের লেখা সক্রিয় অ্যাপে বসানো যায়নি।",
  },
} as const;

export type ErrorKey = "noMic" | "noFormat" | "transcribeFailed" | "appendFailed";
