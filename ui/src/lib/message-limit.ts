// How much of one message the native side passes on to the AI service: it keeps the first
// SENT_MESSAGE_CHARS characters (Unicode code points) of each trimmed message and drops the
// rest, so the screens say so where a question is longer. A native test holds this number
// to the native one.
export const SENT_MESSAGE_CHARS = 16000;

// Code points, not UTF-16 units: a Bangla letter is one either way, an emoji one here.
function codePoints(text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0xdc00 || c > 0xdfff) n++;
  }
  return n;
}

// The characters of `text` and how many of them reach the service, when that is not all.
export function messageCut(text: string): { total: number; sent: number } | null {
  // Never more characters than UTF-16 units: a short text needs no count.
  if (text.length <= SENT_MESSAGE_CHARS) return null;
  const total = codePoints(text.trim());
  return total > SENT_MESSAGE_CHARS ? { total, sent: SENT_MESSAGE_CHARS } : null;
}

// How many messages of a conversation the native side passes on: the first and the latest
// SENT_CONVERSATION_MESSAGES - 1 of those it keeps (user and assistant messages that are not
// blank). A native test holds this number to the native one too.
export const SENT_CONVERSATION_MESSAGES = 24;

type Sendable = { role: string; content: string };

// The messages the next question's conversation will hold (the question counted as one)
// and how many between the first and the latest go unsent, when any do.
export function conversationCut(messages: readonly Sendable[]): { total: number; left: number } | null {
  if (messages.length + 1 <= SENT_CONVERSATION_MESSAGES) return null;
  const kept = messages.filter((m) => (m.role === "user" || m.role === "assistant") && m.content.trim() !== "");
  const total = kept.length + 1;
  return total > SENT_CONVERSATION_MESSAGES ? { total, left: total - SENT_CONVERSATION_MESSAGES } : null;
}
