import type { TextTable } from "../../lib/i18n";

export type SectionId = "general" | "engine" | "hotkeys" | "quick_ask" | "studio";

export const SETTINGS_SECTIONS: ReadonlyArray<{ id: SectionId; label: { en: string; bn: string }; icon: string }> = [
  { id: "general", label: { en: "General", bn: "সাধারণ" }, icon: "tune" },
  { id: "engine", label: { en: "AI engine", bn: "এআই ইঞ্জিন" }, icon: "memory" },
  { id: "hotkeys", label: { en: "Shortcuts", bn: "শর্টকাট" }, icon: "keyboard" },
  { id: "quick_ask", label: { en: "Quick Ask", bn: "দ্রুত জিজ্ঞাসা" }, icon: "forum" },
  { id: "studio", label: { en: "Writing rules", bn: "লেখার নিয়ম" }, icon: "rule" },
];

export const SETTINGS_TEXT = {
  overline: { en: "Settings", bn: "সেটিংস" },
  sections: { en: "Settings sections", bn: "সেটিংসের অংশ" },
  save: { en: "Save changes", bn: "সংরক্ষণ করুন" },
  statusLink: {
    en: "The Groq page could not be opened. Try opening it in your browser.",
    bn: "Groq-এর পাতা খোলা যায়নি। ব্রাউজারে খুলে চেষ্টা করুন।",
  },
  statusSave: { en: "Changes could not be saved. Please try again.", bn: "পরিবর্তন সংরক্ষণ করা যায়নি। আবার চেষ্টা করুন।" },
  statusSaving: { en: "Saving changes...", bn: "পরিবর্তন সংরক্ষণ হচ্ছে..." },
  statusSaved: { en: "Saved", bn: "সংরক্ষিত" },
  statusDirty: { en: "You have unsaved changes.", bn: "আপনার কিছু পরিবর্তন সংরক্ষণ করা হয়নি।" },
  statusClean: { en: "All changes saved.", bn: "সব পরিবর্তন সংরক্ষিত।" },

  profileName: { en: "Profile name", bn: "প্রোফাইল নাম" },
  profileNameText: {
    en: "This name is shown in the sidebar profile section and is used as the default workspace identity.",
    bn: "এই নামটি সাইডবারের প্রোফাইল অংশে দেখানো হয় এবং ওয়ার্কস্পেসের পরিচয় হিসেবে ব্যবহৃত হয়।",
  },
  uiLanguage: { en: "UI language", bn: "ইন্টারফেসের ভাষা" },
  uiLanguageText: {
    en: "Switch the app between English and Bangla. Changes apply across the interface immediately.",
    bn: "অ্যাপটি ইংরেজি ও বাংলার মধ্যে বদলান। পরিবর্তন সঙ্গে সঙ্গে পুরো ইন্টারফেসে কার্যকর হয়।",
  },
  english: { en: "English", bn: "ইংরেজি" },
  bangla: { en: "Bangla", bn: "বাংলা" },
  theme: { en: "Theme", bn: "থিম" },
  themeText: {
    en: "Choose a light workspace, a dark workspace, or follow Windows.",
    bn: "হালকা বা ডার্ক ওয়ার্কস্পেস বেছে নিন, অথবা সিস্টেমের থিম অনুসরণ করুন।",
  },
  themeAuto: { en: "Auto", bn: "স্বয়ংক্রিয়" },
  themeLight: { en: "Light", bn: "হালকা" },
  themeDark: { en: "Dark", bn: "ডার্ক" },
  quickActions: { en: "Show Quick Actions menu", bn: "দ্রুত অ্যাকশন মেনু দেখান" },
  quickActionsText: {
    en: "Show the floating action menu after the writing shortcut. Turn this off to apply your first priority immediately.",
    bn: "লেখার শর্টকাটের পর ভাসমান অ্যাকশন মেনু দেখান। এটি বন্ধ করলে আপনার প্রথম অগ্রাধিকার সঙ্গে সঙ্গে প্রয়োগ হবে।",
  },
  priorityOrder: { en: "Priority order", bn: "অগ্রাধিকারের ক্রম" },
  priorityOrderText: {
    en: "The order of the writing actions in Quick Actions. The first one runs when the menu is off.",
    bn: "দ্রুত অ্যাকশনে লেখার অ্যাকশনগুলোর ক্রম। মেনু বন্ধ থাকলে প্রথমটি চলে।",
  },
  arrange: { en: "Arrange priorities", bn: "অগ্রাধিকার সাজান" },
  translation: { en: "Show Bangla translation in Ask AI", bn: "Ask AI-তে বাংলা অনুবাদ দেখান" },
  translationText: {
    en: "Show an automatic Bangla translation card at the top of the Ask AI panel.",
    bn: "Ask AI প্যানেলের ওপরে একটি স্বয়ংক্রিয় বাংলা অনুবাদ কার্ড দেখান।",
  },
  translationSwitch: { en: "Show translation card", bn: "অনুবাদ কার্ড দেখান" },
  launch: { en: "Launch with Windows", bn: "কম্পিউটার চালু হলে শুরু করুন" },
  launchText: { en: "Keep Tovra ready in the background when you sign in.", bn: "সাইন ইন করলেই টোভরা পেছনে প্রস্তুত থাকবে।" },
  launchSwitch: { en: "Launch on startup", bn: "চালু হওয়ার সময় শুরু করুন" },
  toolbar: { en: "Show floating toolbar (TOVK Bar)", bn: "ভাসমান টুলবার দেখান (TOVK Bar)" },
  toolbarText: {
    en: "Keep a compact toolbar on top of other windows for quick actions.",
    bn: "দ্রুত কাজের জন্য অন্য উইন্ডোর ওপরে একটি ছোট টুলবার রাখুন।",
  },
  toolbarSwitch: { en: "Show floating toolbar", bn: "ভাসমান টুলবার দেখান" },
  voiceLanguage: { en: "Voice dictation language", bn: "ভয়েস ডিকটেশনের ভাষা" },
  voiceLanguageText: {
    en: "Choose whether to dictate in Bangla or English. The other language is auto-translated.",
    bn: "বাংলায় না ইংরেজিতে বলবেন তা বেছে নিন। অন্য ভাষাটি স্বয়ংক্রিয়ভাবে অনুবাদ হবে।",
  },
  delay: { en: "Selection delay", bn: "নির্বাচনের বিরতি" },
  delayText: {
    en: "How long Tovra waits before showing actions after you select text.",
    bn: "লেখা নির্বাচনের পর অ্যাকশন দেখানোর আগে টোভরা কতক্ষণ অপেক্ষা করবে।",
  },
  seconds: { en: "sec", bn: "সেকেন্ড" },
  faster: { en: "Faster", bn: "দ্রুত" },
  deliberate: { en: "More deliberate", bn: "ধীরে-সুস্থে" },

  apiKey: { en: "Groq API key", bn: "Groq API কী" },
  apiKeyText: { en: "Your key enables fast AI writing and stays on this device.", bn: "আপনার কী দ্রুত এআই লেখা চালু করে এবং এই ডিভাইসেই থাকে।" },
  connected: { en: "Connected", bn: "সংযুক্ত" },
  notConnected: { en: "Not connected", bn: "সংযুক্ত নয়" },
  hideKey: { en: "Hide key", bn: "কী লুকান" },
  showKey: { en: "Show key", bn: "কী দেখান" },
  needKey: { en: "Need an API key?", bn: "API কী দরকার?" },
  needKeyText: {
    en: "Open Groq Console, sign in, then create a key from the Keys page.",
    bn: "Groq Console খুলে সাইন ইন করুন, তারপর Keys পাতা থেকে একটি কী তৈরি করুন।",
  },
  openKeys: { en: "Open keys", bn: "কী খুলুন" },
  openConsole: { en: "Open {host}", bn: "{host} খুলুন" },
  openKeyManager: { en: "Open key manager", bn: "কী ম্যানেজার খুলুন" },
  keyHintBefore: { en: "After you create it, paste the key here. Groq keys usually start with ", bn: "কী তৈরি করার পর এখানে পেস্ট করুন। Groq কী সাধারণত " },
  keyHintAfter: { en: ".", bn: " দিয়ে শুরু হয়।" },
  responseStyle: { en: "Response style", bn: "উত্তরের ধরন" },
  responseStyleText: { en: "Choose the default personality of AI responses.", bn: "এআই উত্তরের স্বাভাবিক ধরন বেছে নিন।" },
  styleIde: { en: "Structured", bn: "সুবিন্যস্ত" },
  styleIdeText: { en: "Detailed steps and technical clarity.", bn: "বিস্তারিত ধাপ ও প্রযুক্তিগত স্বচ্ছতা।" },
  styleGeneral: { en: "Natural", bn: "স্বাভাবিক" },
  styleGeneralText: { en: "Balanced and conversational.", bn: "ভারসাম্যপূর্ণ ও কথোপকথনের মতো।" },
  styleConcise: { en: "Concise", bn: "সংক্ষিপ্ত" },
  styleConciseText: { en: "Short and immediately useful.", bn: "ছোট এবং সঙ্গে সঙ্গে কাজে লাগে।" },

  writingShortcut: { en: "Global writing shortcut", bn: "লেখার গ্লোবাল শর্টকাট" },
  writingShortcutText: {
    en: "Select text in any app, then use this shortcut to open Tovra actions.",
    bn: "যেকোনো অ্যাপে লেখা নির্বাচন করে এই শর্টকাট চাপলে টোভরার অ্যাকশন খুলবে।",
  },
  shortcutTip: {
    en: "Shortcuts using Alt or function keys are less likely to conflict with other apps.",
    bn: "Alt বা ফাংশন কী দিয়ে তৈরি শর্টকাট অন্য অ্যাপের সঙ্গে কম সংঘাত করে।",
  },
  phoneticShortcut: { en: "Phonetic typing shortcut", bn: "ফোনেটিক টাইপিং শর্টকাট" },
  phoneticShortcutText: { en: "Toggle global phonetic Bangla typing on/off.", bn: "সব জায়গায় ফোনেটিক বাংলা টাইপিং চালু/বন্ধ করুন।" },
  voiceShortcut: { en: "Bilingual voice shortcut", bn: "দ্বিভাষিক ভয়েস শর্টকাট" },
  voiceShortcutText: {
    en: "Open live Bangla speech and English translation from any app, then press 1/B or 2/E to insert your choice.",
    bn: "যেকোনো অ্যাপ থেকে লাইভ বাংলা কথা ও ইংরেজি অনুবাদ খুলুন, তারপর পছন্দেরটি বসাতে 1/B বা 2/E চাপুন।",
  },

  quickAskShortcut: { en: "Quick Ask shortcut", bn: "দ্রুত জিজ্ঞাসার শর্টকাট" },
  quickAskShortcutText: { en: "Open a lightweight AI question box from anywhere.", bn: "যেকোনো জায়গা থেকে একটি হালকা এআই প্রশ্নবক্স খুলুন।" },
  closeOnBlur: { en: "Close when focus is lost", bn: "ফোকাস হারালে বন্ধ করুন" },
  closeOnBlurText: { en: "Hide Quick Ask when you click another window.", bn: "অন্য উইন্ডোতে ক্লিক করলে দ্রুত জিজ্ঞাসা লুকিয়ে যাবে।" },
  closeOnBlurSwitch: { en: "Close Quick Ask on blur", bn: "ফোকাস হারালে দ্রুত জিজ্ঞাসা বন্ধ করুন" },

  customInstructions: { en: "Custom instructions", bn: "নিজস্ব নির্দেশনা" },
  customInstructionsText: { en: "Fine-tune how each writing action behaves.", bn: "প্রতিটি লেখার অ্যাকশন কীভাবে কাজ করবে তা ঠিক করুন।" },
  writingAction: { en: "Writing action", bn: "লেখার অ্যাকশন" },
  instructionsFor: { en: "Custom instructions for", bn: "যার জন্য নিজস্ব নির্দেশনা:" },
  instructionsPlaceholder: { en: "Describe how this action should write...", bn: "এই অ্যাকশনটি কীভাবে লিখবে তা বর্ণনা করুন..." },
  restoreDefault: { en: "Restore default instructions", bn: "মূল নির্দেশনা ফিরিয়ে আনুন" },
  translatePair: { en: "English / Bangla", bn: "ইংরেজি / বাংলা" },
} as const satisfies TextTable;
