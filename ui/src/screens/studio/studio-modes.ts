import { MODE_PICKER_MODES, type PickerMode } from "../../components/mode-picker";

export const AUTO_RUN_MS = 1200;

// The Studio's own rows differ from the sidebar picker's only in two longer descriptions.
const LONGER: Readonly<Record<string, string>> = {
  humanize: "Rewrite stiff patterns in a natural, human voice.",
  explain: "Ask a direct question or explore an idea with AI.",
};

export const STUDIO_MODES: readonly PickerMode[] = MODE_PICKER_MODES.map((m) =>
  Object.hasOwn(LONGER, m.mode) ? { ...m, description: LONGER[m.mode]! } : m,
);

// A mode the Studio does not offer is shown as its first row.
export function studioMode(mode: string): PickerMode {
  return STUDIO_MODES.find((m) => m.mode === mode) ?? STUDIO_MODES[0]!;
}

// Runs `run` once `delayMs` after the last change of the input or the mode, unless a run is
// already going (then the timer is dropped, not retried).
export function scheduleAutoRun(
  input: string,
  delayMs: number,
  isBusy: () => boolean,
  run: () => void,
): () => void {
  if (input.trim() === "") return () => {};
  const timer = setTimeout(() => {
    if (!isBusy()) run();
  }, delayMs);
  return () => clearTimeout(timer);
}
