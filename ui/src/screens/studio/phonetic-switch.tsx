import { useState } from "react";
import { cn } from "../../lib/cn";
import { localize } from "../../lib/i18n";
import type { UiLanguage } from "../../lib/records";
import { readStored, writeStored } from "../../lib/storage";

// Bangla phonetic typing inside the program's own fields. The engine's in-field commands
// are not part of this build yet, so the switch shows its remembered state, disabled, and
// says why; its choice is kept for when the engine answers.
export const IN_FIELD_PHONETIC_AVAILABLE = false;

export function usePhoneticSwitch(storageKey: string) {
  const [enabled, setEnabled] = useState(() => readStored(storageKey) === "true");
  const set = (on: boolean) => {
    setEnabled(on);
    writeStored(storageKey, on ? "true" : "false");
  };
  return [enabled && IN_FIELD_PHONETIC_AVAILABLE, set] as const;
}

export function PhoneticSwitch({
  storageKey,
  label,
  language,
  tooltip,
}: {
  storageKey: string;
  label: string;
  language: UiLanguage;
  tooltip?: string;
}) {
  const [on, set] = usePhoneticSwitch(storageKey);
  const unavailable = localize(language, "Phonetic input is not available yet", "ফোনেটিক ইনপুট এখনো চালু হয়নি");
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      disabled={!IN_FIELD_PHONETIC_AVAILABLE}
      title={IN_FIELD_PHONETIC_AVAILABLE ? tooltip : unavailable}
      aria-label={IN_FIELD_PHONETIC_AVAILABLE ? label : `${label}: ${unavailable}`}
      onClick={() => set(!on)}
      className={cn(
        "inline-flex items-center gap-1.5 rounded-lg px-2.5 py-1.5 text-xs font-medium transition-colors disabled:cursor-not-allowed disabled:opacity-50",
        on ? "bg-brand-soft text-brand" : "text-text-muted hover:bg-surface-highlight hover:text-text-main",
      )}
    >
      <span
        aria-hidden="true"
        className={cn("relative h-3.5 w-6 rounded-full transition-colors", on ? "bg-brand" : "bg-border-strong")}
      >
        <span
          className={cn(
            "absolute top-0.5 h-2.5 w-2.5 rounded-full bg-white transition-transform",
            on ? "translate-x-3" : "translate-x-0.5",
          )}
        />
      </span>
      {label}
    </button>
  );
}
