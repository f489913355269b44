import type { TextTable } from "../../lib/i18n";

export const CHAT_TEXT = {
  copy: { en: "Copy", bn: "কপি" },
  copied: { en: "Copied", bn: "কপি হয়েছে" },
  edit: { en: "Edit", bn: "সম্পাদনা" },
  cancel: { en: "Cancel", bn: "বাতিল" },
  saveAndRetry: { en: "Save & retry", bn: "সংরক্ষণ করে আবার চালান" },
  retry: { en: "Retry", bn: "আবার চেষ্টা" },
  newChat: { en: "New chat", bn: "নতুন চ্যাট" },
  startARealConversation: { en: "Start a real conversation", bn: "একটি বাস্তব আলাপ শুরু করুন" },
  useChatToBrainstorm: {
    en: "Use chat to brainstorm, write first drafts, get critique, ask follow-up questions and work through longer pieces together.",
    bn: "ভাবনা খুঁজতে, প্রথম খসড়া লিখতে, মতামত পেতে, ফলো-আপ প্রশ্ন করতে আর বড় লেখায় একসঙ্গে কাজ করতে চ্যাট ব্যবহার করুন।",
  },
  tovraIsAnswering: { en: "Tovra is answering", bn: "টোভরা উত্তর লিখছে" },
  messageTovraAi: { en: "Message Tovra AI…", bn: "টোভরা AI-কে বার্তা দিন…" },
  attachmentsComingSoon: { en: "Attachments coming soon", bn: "সংযুক্তি পরে আসছে" },
  answering: { en: "Answering", bn: "উত্তর আসছে" },
  send: { en: "Send", bn: "পাঠান" },
  assistant: { en: "Tovra", bn: "টোভরা" },
  tovraAi: { en: "Tovra AI", bn: "টোভরা AI" },
  earlier: { en: "Earlier messages", bn: "আগের বার্তা" },
  enterToSendShift: { en: "Enter to send · Shift+Enter for newline", bn: "পাঠাতে Enter · নতুন লাইনে Shift+Enter" },
} as const satisfies TextTable;
