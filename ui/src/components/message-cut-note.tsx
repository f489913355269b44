import { cn } from "../lib/cn";
import { formatNumber, textsIn, type TextTable } from "../lib/i18n";
import { messageCut } from "../lib/message-limit";
import type { UiLanguage } from "../lib/records";
import { Icon } from "./icon";

const CUT_TEXT = {
  cut: {
    en: "Only the first {sent} of these {total} characters go to the AI service.",
    bn: "এই {total} অক্ষরের মধ্যে কেবল প্রথম {sent} অক্ষর এআই সেবায় যায়।",
  },
} as const satisfies TextTable;

// A line under a question longer than the AI service is sent of it; nothing otherwise.
export function MessageCutNote({ text, language, className }: { text: string; language: UiLanguage; className?: string }) {
  const cut = messageCut(text);
  if (!cut) return null;
  const line = textsIn(language, CUT_TEXT)
    .cut.replace("{sent}", formatNumber(language, cut.sent))
    .replace("{total}", formatNumber(language, cut.total));
  return (
    <p data-slot="message-cut-note" className={cn("flex items-start gap-1 text-xs text-amber", className)}>
      <Icon name="warning" size={13} className="mt-px shrink-0" />
      {line}
    </p>
  );
}
