import { cn } from "../lib/cn";
import { formatNumber, textsIn, type TextTable } from "../lib/i18n";
import { conversationCut, messageCut, SENT_CONVERSATION_MESSAGES } from "../lib/message-limit";
import type { UiLanguage } from "../lib/records";
import { Icon } from "./icon";

const CUT_TEXT = {
  cut: {
    en: "Only the first {sent} of these {total} characters go to the AI service.",
    bn: "এই {total} অক্ষরের মধ্যে কেবল প্রথম {sent} অক্ষর এআই সেবায় যায়।",
  },
  conversationOne: {
    en: "This conversation is long: the AI service gets its first message and the latest {latest}; the one message between them is left out.",
    bn: "এই আলাপ লম্বা: এআই সেবা এর প্রথম বার্তা আর শেষের {latest}টি বার্তা পায়; মাঝের ১টি বার্তা বাদ যায়।",
  },
  conversationMany: {
    en: "This conversation is long: the AI service gets its first message and the latest {latest}; the {left} messages between them are left out.",
    bn: "এই আলাপ লম্বা: এআই সেবা এর প্রথম বার্তা আর শেষের {latest}টি বার্তা পায়; মাঝের {left}টি বার্তা বাদ যায়।",
  },
} as const satisfies TextTable;

function CutLine({ line, slot, className }: { line: string; slot: string; className?: string }) {
  return (
    <p data-slot={slot} className={cn("flex items-start gap-1 text-xs text-amber", className)}>
      <Icon name="warning" size={13} className="mt-px shrink-0" />
      {line}
    </p>
  );
}

// A line under a question longer than the AI service is sent of it; nothing otherwise.
export function MessageCutNote({ text, language, className }: { text: string; language: UiLanguage; className?: string }) {
  const cut = messageCut(text);
  if (!cut) return null;
  const line = textsIn(language, CUT_TEXT)
    .cut.replace("{sent}", formatNumber(language, cut.sent))
    .replace("{total}", formatNumber(language, cut.total));
  return <CutLine line={line} slot="message-cut-note" className={className} />;
}

// A line by the question field once the next question's conversation is longer than the AI
// service is sent of it, so the user knows the answer will not see the middle.
export function ConversationCutNote({
  messages,
  language,
  className,
}: {
  messages: readonly { role: string; content: string }[];
  language: UiLanguage;
  className?: string;
}) {
  const cut = conversationCut(messages);
  if (!cut) return null;
  const tx = textsIn(language, CUT_TEXT);
  const line = (cut.left === 1 ? tx.conversationOne : tx.conversationMany)
    .replace("{latest}", formatNumber(language, SENT_CONVERSATION_MESSAGES - 1))
    .replace("{left}", formatNumber(language, cut.left));
  return <CutLine line={line} slot="conversation-cut-note" className={className} />;
}
