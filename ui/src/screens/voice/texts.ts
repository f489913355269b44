// The voice window's texts in the two interface languages.
export type UiLanguage = "en" | "bn";

export const VOICE_TEXTS = {
  title: { en: "Bilingual voice", bn: "দ্বিভাষিক ভয়েস" },
  close: { en: "Close voice input (Esc)", bn: "ভয়েস ইনপুট বন্ধ করুন (Esc)" },
  swap: { en: "Swap languages", bn: "ভাষা বদলান" },
  english: { en: "English", bn: "ইংরেজি" },
  transcriptionFailed: { en: "Transcription failed", bn: "লিখে নেওয়া যায়নি" },
  placeholder: { en: "Speak or type…", bn: "বলুন বা লিখুন…" },
  listeningPanel: { en: "Listening…", bn: "শোনা হচ্ছে…" },
  speakEnglish: { en: "Speak or type in English", bn: "ইংরেজিতে বলুন বা লিখুন" },
  speakBangla: { en: "Speak or type in Bangla", bn: "বাংলায় বলুন বা লিখুন" },
  translatingPanel: { en: "Translating…", bn: "অনুবাদ হচ্ছে…" },
  banglaFollows: { en: "Bangla follows your English", bn: "ইংরেজি বলুন — বাংলা তৈরি হবে" },
  englishFollows: { en: "English follows your Bangla", bn: "বাংলা বলুন — ইংরেজি তৈরি হবে" },
  pause: { en: "Pause", bn: "বিরতি" },
  resume: { en: "Resume", bn: "চালু করুন" },
  fix: { en: "Fix", bn: "ঠিক করুন" },
  clear: { en: "Clear", bn: "মুছুন" },
  useBangla: { en: "Use Bangla", bn: "বাংলা" },
  useEnglish: { en: "Use English", bn: "ইংরেজি" },
  translating: { en: "Translating", bn: "অনুবাদ হচ্ছে" },
  humanize: { en: "Humanize", bn: "স্বাভাবিক করুন" },
  ready: { en: "Ready", bn: "প্রস্তুত" },
  updating: { en: "Updating…", bn: "আপডেট হচ্ছে…" },
  cancel: { en: "Cancel", bn: "বাতিল" },
  pausedFooter: { en: "Paused · press Space to resume", bn: "বিরতি · চালু করতে Space চাপুন" },
  listeningEnglish: { en: "Listening in English…", bn: "ইংরেজিতে শোনা হচ্ছে…" },
  listeningBangla: { en: "Listening in Bangla…", bn: "বাংলায় শোনা হচ্ছে…" },
  applying: { en: "Applying…", bn: "প্রয়োগ হচ্ছে…" },
  // Status lines.
  pressShortcut: { en: "Press the voice shortcut to begin.", bn: "শুরু করতে ভয়েস শর্টকাট চাপুন।" },
  micMissing: {
    en: "Microphone not found or not accessible.",
    bn: "মাইক্রোফোন পাওয়া যায়নি বা অ্যাক্সেস হচ্ছে না।",
  },
  micDenied: {
    en: "Microphone permission denied in the voice browser. Click Allow when Chrome asks.",
    bn: "ভয়েস ব্রাউজারে মাইক্রোফোনের অনুমতি দেওয়া হয়নি।",
  },
  browserClosed: {
    en: "Voice browser closed. Press Space to reopen.",
    bn: "ভয়েস ব্রাউজার বন্ধ হয়েছে। পুনরায় খুলতে Space চাপুন।",
  },
  browserExited: {
    en: "The voice browser closed before it could listen. Check that Chrome or Edge starts, then press Space.",
    bn: "ভয়েস ব্রাউজার শোনা শুরুর আগেই বন্ধ হয়ে গেছে। Chrome বা Edge চালু হয় কি না দেখে Space চাপুন।",
  },
  browserFailed: {
    en: "Could not start the voice browser. Install Chrome or Edge and try again.",
    bn: "ভয়েস ব্রাউজার চালু হয়নি। Chrome বা Edge ইনস্টল করে আবার চেষ্টা করুন।",
  },
  paused: { en: "Paused. Press Space to continue.", bn: "বিরতি দেওয়া হয়েছে। চালিয়ে যেতে Space চাপুন।" },
  banglaFailed: {
    en: "The Bangla version could not be prepared. Keep the English version or try again.",
    bn: "বাংলা সংস্করণটি তৈরি করা যায়নি। ইংরেজি সংস্করণটি ব্যবহার করুন বা আবার চেষ্টা করুন।",
  },
  englishFailed: {
    en: "The English version could not be prepared. Keep the Bangla version or try again.",
    bn: "ইংরেজি সংস্করণটি তৈরি করা যায়নি। বাংলা সংস্করণটি ব্যবহার করুন বা আবার চেষ্টা করুন।",
  },
  finishingBangla: { en: "Finishing the Bangla transcript...", bn: "বাংলা লেখার শেষ অংশ প্রস্তুত হচ্ছে..." },
  finishingEnglish: {
    en: "Finishing the English transcript...",
    bn: "ইংরেজি লেখার শেষ অংশ প্রস্তুত হচ্ছে...",
  },
  catchingUp: {
    en: "English is still catching up. Wait for the green Ready status or choose Bangla.",
    bn: "ইংরেজি অংশটি এখনো আপডেট হচ্ছে। সবুজ “প্রস্তুত” দেখা পর্যন্ত অপেক্ষা করুন, নতুবা বাংলা বেছে নিন।",
  },
  speakFirst: {
    en: "Start speaking before choosing a version.",
    bn: "একটি সংস্করণ বেছে নেওয়ার আগে কথা বলা শুরু করুন।",
  },
  usingBangla: { en: "Using the Bangla version...", bn: "বাংলা সংস্করণটি ব্যবহার করা হচ্ছে..." },
  usingEnglish: { en: "Using the English version...", bn: "ইংরেজি সংস্করণটি ব্যবহার করা হচ্ছে..." },
  insertFailed: {
    en: "The selected text could not be inserted into the target app.",
    bn: "নির্বাচিত লেখাটি লক্ষ্য অ্যাপে বসানো যায়নি।",
  },
  closeFailed: {
    en: "Voice input could not be closed cleanly. Please try again.",
    bn: "ভয়েস ইনপুট ঠিকভাবে বন্ধ করা যায়নি। আবার চেষ্টা করুন।",
  },
} as const;

export type VoiceTextKey = keyof typeof VOICE_TEXTS;

// A known text in the interface language; any other text (a backend error) as it stands.
export function voiceText(text: string, language: UiLanguage): string {
  for (const entry of Object.values(VOICE_TEXTS)) {
    if (entry.en === text) return entry[language];
  }
  return text;
}
