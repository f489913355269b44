import type { TextTable } from "../../lib/i18n";

export const SELECTION_OVERLAY_TEXT = {
  captureWithTovra: { en: "Capture with Tovra", bn: "টোভরা দিয়ে ক্যাপচার করুন" },
  theSelectedAreaCould: {
    en: "The selected area could not be captured. Please try again.",
    bn: "নির্বাচিত অংশটি ক্যাপচার করা যায়নি। আবার চেষ্টা করুন।",
  },
  dragAroundAnythingYou: {
    en: "Drag around anything you want to ask about",
    bn: "যে অংশটি নিয়ে জানতে চান, সেটির চারপাশে ড্র্যাগ করুন",
  },
  selectAnArea: { en: "Select an area", bn: "একটি অংশ নির্বাচন করুন" },
  clickAndDragTo: {
    en: "Click and drag to capture part of your screen",
    bn: "স্ক্রিনের অংশ ধরতে ক্লিক করে ড্র্যাগ করুন",
  },
  capturing: { en: "Capturing…", bn: "ক্যাপচার হচ্ছে…" },
  askTovra: { en: "Ask Tovra", bn: "টোভরাকে জিজ্ঞাসা করুন" },
  selectAgain: { en: "Select again", bn: "আবার নির্বাচন করুন" },
  cancel: { en: "Cancel", bn: "বাতিল" },
} as const satisfies TextTable;
