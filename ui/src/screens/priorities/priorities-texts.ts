import type { TextTable } from "../../lib/i18n";

export const PRIORITIES_TEXT = {
  couldNotSave: { en: "Could not save", bn: "সংরক্ষণ করা যায়নি" },
  orderSaved: { en: "Order saved", bn: "ক্রম সংরক্ষিত" },
  synced: { en: "Synced", bn: "সিঙ্ক হয়েছে" },
  writingPriorities: { en: "Writing priorities", bn: "লেখার অগ্রাধিকার" },
  chooseWhichActionsAppear: {
    en: "Choose which actions appear first when you select text.",
    bn: "লেখা নির্বাচন করলে কোন অ্যাকশনগুলো আগে দেখা যাবে তা নির্ধারণ করুন।",
  },
  putYourFavoritesFirst: { en: "Put your favorites first", bn: "পছন্দের অ্যাকশনগুলো আগে রাখুন" },
  customizeYourActionMenu: {
    en: "Customize your action menu hierarchy",
    bn: "অ্যাকশন মেনুর অগ্রাধিকার নিজের মতো সাজান",
  },
  dragAnyRowTo: { en: "Drag any row to reorder", bn: "ক্রম বদলাতে যেকোনো সারি টেনে আনুন" },
  toPickUpA: {
    en: "To pick up a row, press Space or Enter. Move it with the arrow keys, then press Space or Enter to drop it, or Escape to cancel.",
    bn: "সারি তুলতে Space বা Enter চাপুন। তীর-কী দিয়ে সরিয়ে রাখতে আবার Space বা Enter চাপুন, বাতিল করতে Escape চাপুন।",
  },
  howPriorityWorks: { en: "How priority works", bn: "অগ্রাধিকার কীভাবে কাজ করে" },
  yourFirstActionsAre: {
    en: "Your first actions are shown first in the floating menu, so everyday writing tasks stay one click away.",
    bn: "ফ্লোটিং মেনুতে আপনার প্রথম অ্যাকশনগুলোই আগে দেখা যায়, তাই নিয়মিত লেখার কাজ এক ক্লিকের মধ্যেই থাকে।",
  },
  topThree: { en: "Top three", bn: "শীর্ষ তিনটি" },
  shownFirstInThe: { en: "Shown first in the quick menu", bn: "দ্রুত মেনুতে সবার আগে দেখা যায়" },
  instantSync: { en: "Instant sync", bn: "তাৎক্ষণিক সিঙ্ক" },
  changesApplyEverywhere: { en: "Changes apply everywhere", bn: "পরিবর্তন সব জায়গায় কার্যকর হয়" },
  privateSettings: { en: "Private settings", bn: "ব্যক্তিগত সেটিংস" },
  savedOnlyOnThis: { en: "Saved only on this device", bn: "শুধু এই ডিভাইসেই সংরক্ষিত থাকে" },
  currentPrimaryAction: { en: "Current primary action", bn: "বর্তমান প্রধান অ্যাকশন" },
  firstChoice: { en: "First choice", bn: "প্রথম পছন্দ" },
  move: { en: "Move", bn: "সরান" },
  pickedUp: { en: "Picked up {name}.", bn: "{name} তোলা হয়েছে।" },
  isOver: { en: "{name} is over position {position}.", bn: "{name} এখন {position} নম্বর স্থানে।" },
  droppedAt: { en: "{name} dropped at position {position}.", bn: "{name} {position} নম্বর স্থানে রাখা হয়েছে।" },
  dropped: { en: "{name} dropped.", bn: "{name} রাখা হয়েছে।" },
  moveCancelled: { en: "Moving {name} was cancelled.", bn: "{name} সরানো বাতিল হয়েছে।" },
} as const satisfies TextTable;
