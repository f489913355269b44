import { formatNumber } from "../../lib/i18n";
import type { UiLanguage } from "../../lib/records";

export interface PriorityMode {
  icon: string;
  description: readonly [string, string];
}

export const PRIORITY_MODES: Readonly<Record<string, PriorityMode>> = {
  prompt_engineer: {
    icon: "bolt",
    description: ["Turn an idea into a precise AI-ready prompt.", "একটি ভাবনাকে নির্ভুল, এআইয়ের উপযোগী প্রম্পটে রূপ দিন।"],
  },
  polish: {
    icon: "ink_pen",
    description: ["Improve clarity, grammar, and natural flow.", "স্বচ্ছতা, ব্যাকরণ ও স্বাভাবিক প্রবাহ উন্নত করুন।"],
  },
  humanize: {
    icon: "auto_fix_high",
    description: ["Rewrite stiff patterns in a natural voice.", "কৃত্রিম ধরন বাদ দিয়ে স্বাভাবিক ভঙ্গিতে লিখুন।"],
  },
  formalize: {
    icon: "business_center",
    description: ["Shape text for a clear business tone.", "লেখাকে পরিষ্কার পেশাদার ভঙ্গিতে সাজান।"],
  },
  informalize: {
    icon: "sentiment_satisfied",
    description: ["Make writing warmer and more approachable.", "লেখাকে আরও আন্তরিক ও সহজবোধ্য করুন।"],
  },
  expand: {
    icon: "unfold_more",
    description: ["Add useful detail, context, and examples.", "দরকারি বিস্তারিত, প্রসঙ্গ ও উদাহরণ যোগ করুন।"],
  },
  contract: {
    icon: "compress",
    description: ["Reduce length without losing the meaning.", "অর্থ না বদলে লেখাকে সংক্ষিপ্ত করুন।"],
  },
  explain: {
    icon: "psychology",
    description: ["Get a direct answer or explanation.", "সরাসরি উত্তর বা ব্যাখ্যা নিন।"],
  },
  translate_bn: {
    icon: "translate",
    description: ["Translate naturally between English and Bangla.", "ইংরেজি ও বাংলার মধ্যে স্বাভাবিক অনুবাদ করুন।"],
  },
  email_writer: {
    icon: "mail",
    description: ["Turn notes into a polished email.", "নোটকে পরিপাটি ইমেইলে রূপ দিন।"],
  },
};

const CUSTOM_MODE: PriorityMode = {
  icon: "wand_stars",
  description: ["Custom writing action.", "কাস্টম লেখার অ্যাকশন।"],
};

export function priorityMode(id: string): PriorityMode {
  return Object.hasOwn(PRIORITY_MODES, id) ? PRIORITY_MODES[id]! : CUSTOM_MODE;
}

// 1 -> "01"; in Bangla "০১".
export function positionText(position: number, language: UiLanguage): string {
  const digits = formatNumber(language, position).replace(/[,\u09f7]/g, "");
  return digits.padStart(2, language === "bn" ? "০" : "0");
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
