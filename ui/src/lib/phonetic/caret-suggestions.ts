// Keys of the candidate list shown for the Roman word before a field's caret (the home
// composer and Quick Ask): the Roman text stays in the field until a candidate is taken.
import type { KeyInput } from "./in-place-composer";

export type ListKeyAction =
  | { kind: "move"; index: number }
  | { kind: "take"; index: number }
  | { kind: "dismiss" };

// What a key-down does while `count` candidates are shown with `activeIndex` highlighted;
// nothing for a key the list leaves to the field. Pure.
export function caretListKey(
  input: KeyInput & { shiftKey?: boolean },
  count: number,
  activeIndex: number,
): ListKeyAction | null {
  if (count <= 0 || input.isComposing || input.ctrlKey || input.metaKey || input.altKey) return null;
  switch (input.key) {
    case "ArrowDown":
      return { kind: "move", index: (activeIndex + 1) % count };
    case "ArrowUp":
      return { kind: "move", index: (activeIndex - 1 + count) % count };
    case "Tab":
      return input.shiftKey ? null : { kind: "dismiss" };
    case " ":
      return { kind: "take", index: activeIndex };
    case "Enter":
      return input.shiftKey ? null : { kind: "take", index: activeIndex };
  }
  if (/^[1-5]$/.test(input.key)) {
    const index = Number(input.key) - 1;
    return index < count ? { kind: "take", index } : null;
  }
  return null;
}
