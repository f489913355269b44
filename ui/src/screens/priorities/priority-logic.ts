import { localDigits, type Pair } from "../../lib/i18n";
import type { UiLanguage } from "../../lib/records";

export interface PriorityMode {
  icon: string;
  description: Pair;
}

export const PRIORITY_MODES: Readonly<Record<string, PriorityMode>> = {
  prompt_engineer: {
    icon: "bolt",
    description: { en: "Turn an idea into a precise AI-ready prompt.", bn: "একটি ভাবনাকে নির্ভুল, এআইয়ের উপযোগী প্রম্পটে রূপ দিন।" },
  },
  polish: {
    icon: "ink_pen",
    description: { en: "Improve clarity, grammar, and natural flow.", bn: "স্বচ্ছতা, ব্যাকরণ ও স্বাভাবিক প্রবাহ উন্নত করুন।" },
  },
  humanize: {
    icon: "auto_fix_high",
    description: { en: "Rewrite stiff patterns in a natural voice.", bn: "কৃত্রিম ধরন বাদ দিয়ে স্বাভাবিক ভঙ্গিতে লিখুন।" },
  },
  formalize: {
    icon: "business_center",
    description: { en: "Shape text for a clear business tone.", bn: "লেখাকে পরিষ্কার পেশাদার ভঙ্গিতে সাজান।" },
  },
  informalize: {
    icon: "sentiment_satisfied",
    description: { en: "Make writing warmer and more approachable.", bn: "লেখাকে আরও আন্তরিক ও সহজবোধ্য করুন।" },
  },
  expand: {
    icon: "unfold_more",
    description: { en: "Add useful detail, context, and examples.", bn: "দরকারি বিস্তারিত, প্রসঙ্গ ও উদাহরণ যোগ করুন।" },
  },
  contract: {
    icon: "compress",
    description: { en: "Reduce length without losing the meaning.", bn: "অর্থ না বদলে লেখাকে সংক্ষিপ্ত করুন।" },
  },
  explain: {
    icon: "psychology",
    description: { en: "Get a direct answer or explanation.", bn: "সরাসরি উত্তর বা ব্যাখ্যা নিন।" },
  },
  translate_bn: {
    icon: "translate",
    description: { en: "Translate naturally between English and Bangla.", bn: "ইংরেজি ও বাংলার মধ্যে স্বাভাবিক অনুবাদ করুন।" },
  },
  email_writer: {
    icon: "mail",
    description: { en: "Turn notes into a polished email.", bn: "নোটকে পরিপাটি ইমেইলে রূপ দিন।" },
  },
};

const CUSTOM_MODE: PriorityMode = {
  icon: "wand_stars",
  description: { en: "Custom writing action.", bn: "কাস্টম লেখার অ্যাকশন।" },
};

export function priorityMode(id: string): PriorityMode {
  return Object.hasOwn(PRIORITY_MODES, id) ? PRIORITY_MODES[id]! : CUSTOM_MODE;
}

// 1 -> "01"; in Bangla "০১".
export function positionText(position: number, language: UiLanguage): string {
  return localDigits(language, String(position).padStart(2, "0"));
}

// The order after dropping `from` onto `to`, or null when the drop moves nothing.
export function reorder(order: readonly string[], from: string, to: string | null): string[] | null {
  if (to === null || from === to) return null;
  const a = order.indexOf(from);
  const b = order.indexOf(to);
  if (a < 0 || b < 0) return null;
  const next = [...order];
  next.splice(a, 1);
  next.splice(b, 0, from);
  return next;
}
