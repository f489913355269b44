// The question field grows with its text from one line up to a limit.
export const FIELD_MIN_PX = 36;
const FIELD_MAX_PX = 160;

export function fitField(field: HTMLTextAreaElement | null) {
  if (!field) return;
  field.style.height = `${FIELD_MIN_PX}px`;
  field.style.height = `${Math.min(FIELD_MAX_PX, Math.max(FIELD_MIN_PX, field.scrollHeight))}px`;
}

// How many messages a thread shows when it opens (enough to fill a tall window; a taller
// one fetches more at once), and how many more each time the reader scrolls up to the
// oldest one shown: a long thread opens as quickly as a short one.
export const TAIL_FIRST = 6;
export const TAIL_STEP = 20;

// The index of the first message shown, given how many the thread has and how many the
// reader has asked for.
export function firstShown(count: number, shown: number): number {
  return Math.max(0, count - shown);
}
