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
