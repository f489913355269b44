// What Quick Ask works out without React: the length bar's share and the keys it answers.

const LENGTH_SCALE = 2000;

// The share of the length bar a message of `characters` fills, in per cent.
export function lengthShare(characters: number): number {
  return Math.min(100, (characters / LENGTH_SCALE) * 100);
}

interface Key {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

// Enter alone sends; Shift+Enter and a key that ends an input-method composition do not.
export function isSendKey(event: Key, composing: boolean): boolean {
  return event.key === "Enter" && !event.shiftKey && !composing;
}

// Ctrl+J (or Cmd+J) continues in the full chat.
export function isFullChatKey(event: Key): boolean {
  return (event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "j";
}
