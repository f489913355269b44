import type { TextTable } from "../../lib/i18n";

export const ONBOARDING_TEXT = {
  yourSetupCouldNot: {
    en: "Your setup could not be saved. Please try again.",
    bn: "আপনার সেটআপ সংরক্ষণ করা যায়নি। আবার চেষ্টা করুন।",
  },
  allowTheMicrophoneOnce: {
    en: "Allow the microphone once now so voice typing never interrupts you later.",
    bn: "এখনই একবার মাইক্রোফোনের অনুমতি দিন, পরে ভয়েস টাইপিং আর আটকাবে না।",
  },
  aSmallChromeWindow: {
    en: "A small Chrome window opened — click Allow when it asks for the microphone.",
    bn: "একটি ছোট Chrome উইন্ডো খুলেছে — মাইক্রোফোনের জন্য Allow ক্লিক করুন।",
  },
  microphoneAccessGrantedVoice: {
    en: "Microphone access granted. Voice typing will work instantly next time.",
    bn: "মাইক্রোফোনের অনুমতি দেওয়া হয়েছে। পরের বার ভয়েস টাইপিং সরাসরি শুরু হবে।",
  },
  welcomeToTovra: { en: "Welcome to Tovra.", bn: "টোভরায় স্বাগতম।" },
  aFocusedWorkspaceFor: {
    en: "A focused workspace for turning rough thoughts into clear, useful writing.",
    bn: "অগোছালো ভাবনাকে পরিষ্কার ও ব্যবহারযোগ্য লেখায় রূপ দেওয়ার একটি মনোযোগী কর্মক্ষেত্র।",
  },
  worksFromAnyApp: { en: "Works from any app", bn: "যেকোনো অ্যাপ থেকে কাজ করে" },
  voiceAndBanglaInput: { en: "Voice and Bangla input", bn: "ভয়েস ও বাংলা ইনপুট" },
  yourSettingsStayLocal: { en: "Your settings stay local", bn: "সেটিংস এই ডিভাইসেই থাকে" },
  setUpYourWorkspace: { en: "Set up your workspace", bn: "আপনার ওয়ার্কস্পেস সেট আপ করুন" },
  chooseTheNameShown: {
    en: "Choose the name shown in the sidebar, then connect Groq when you are ready for writing help and chat.",
    bn: "সাইডবারে যে নামটি দেখাবে তা ঠিক করুন, তারপর চাইলে Groq যুক্ত করুন যাতে লেখার সহায়তা ও চ্যাট প্রস্তুত থাকে।",
  },
  profileName: { en: "Profile name", bn: "প্রোফাইল নাম" },
  thisNameAppearsIn: {
    en: "This name appears in the sidebar profile section and can be changed later in Settings.",
    bn: "এই নামটি সাইডবারের প্রোফাইল অংশে দেখাবে এবং পরে সেটিংস থেকে বদলানো যাবে।",
  },
  banglaVoiceTyping: { en: "Bangla voice typing", bn: "বাংলা ভয়েস টাইপিং" },
  allowed: { en: "Allowed", bn: "অনুমতি দেওয়া হয়েছে" },
  opening: { en: "Opening…", bn: "খুলছে…" },
  retry: { en: "Retry", bn: "আবার চেষ্টা" },
  allowMic: { en: "Allow mic", bn: "মাইক অনুমতি দিন" },
  getAFreeGroq: { en: "Get a free Groq API key", bn: "বিনামূল্যের Groq API কী নিন" },
  newToGroqOpen: {
    en: "New to Groq? Open the console, sign in, then create a key from the Keys page.",
    bn: "Groq-এ নতুন? প্রথমে কনসোল খুলে সাইন ইন করুন, তারপর Keys পাতা থেকে একটি কী তৈরি করুন।",
  },
  openKeys: { en: "Open keys", bn: "কী খুলুন" },
  step1Open: { en: "1. Open ", bn: "১. " },
  step1SignIn: { en: " and sign in", bn: " খুলে সাইন ইন করুন" },
  step2Open: { en: "2. Open the ", bn: "২. " },
  step2KeysPage: { en: "Keys page", bn: "Keys পাতা" },
  step3Create: { en: "3. Create and copy a new API key", bn: "৩. একটি নতুন API কী তৈরি করে কপি করুন" },
  step4Paste: { en: "4. Paste the key below. It should start with ", bn: "৪. নিচে কী পেস্ট করুন। এটি সাধারণত " },
  groqApiKey: { en: "Groq API key", bn: "Groq API কী" },
  yourApiKeyStays: {
    en: "Your API key stays on this device. You can change or remove it later in Settings.",
    bn: "আপনার API কী এই ডিভাইসেই থাকে। পরে সেটিংস থেকে পরিবর্তন বা মুছতে পারবেন।",
  },
  hideKey: { en: "Hide key", bn: "কী লুকান" },
  showKey: { en: "Show key", bn: "কী দেখান" },
  setUpLater: { en: "Set up later", bn: "পরে সেটআপ করব" },
  saving: { en: "Saving...", bn: "সংরক্ষণ হচ্ছে..." },
  finishSetup: { en: "Finish setup", bn: "সেটআপ শেষ করুন" },
  groqPageFailed: {
    en: "The Groq page could not be opened. Open {url} in your browser.",
    bn: "Groq-এর পাতা খোলা যায়নি। ব্রাউজারে {url} খুলুন।",
  },
  step4PasteEnd: { en: "", bn: " দিয়ে শুরু হয়" },
  noMicrophone: {
    en: "No microphone detected. Connect one and try again.",
    bn: "মাইক্রোফোন পাওয়া যায়নি। সংযুক্ত করে আবার চেষ্টা করুন।",
  },
  micDenied: {
    en: 'Microphone permission was denied. Click "Allow" in the Chrome window that opens.',
    bn: 'মাইক্রোফোনের অনুমতি দেওয়া হয়নি। Chrome উইন্ডোতে "Allow" ক্লিক করুন।',
  },
  needChrome: {
    en: "Chrome or Edge is required for Bangla voice typing. Install one and try again.",
    bn: "বাংলা ভয়েস টাইপিংয়ের জন্য Chrome বা Edge প্রয়োজন। ইনস্টল করে আবার চেষ্টা করুন।",
  },
} as const satisfies TextTable;
