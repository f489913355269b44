import { Icon } from "../../components/icon";
import { cn } from "../../lib/cn";
import { textsIn } from "../../lib/i18n";
import type { UiLanguage } from "../../lib/records";
import type { LiveDictationHandle } from "./use-live-dictation";
import { DICTATION_BUTTON_TEXT } from "./dictation-button-texts";

// The composer tools' voice button: starts or stops live dictation into its field.
export function DictationButton({ dictation, language }: { dictation: LiveDictationHandle; language: UiLanguage }) {
  const tx = textsIn(language, DICTATION_BUTTON_TEXT);
  return (
    <button
      type="button"
      onClick={dictation.toggle}
      title={tx.liveVoiceDictation}
      className={cn(
        "inline-flex items-center gap-1.5 rounded-lg px-2.5 py-1.5 text-xs font-medium transition-colors",
        dictation.isListening ? "bg-ember/10 text-ember" : "text-text-muted hover:bg-surface-highlight hover:text-text-main",
      )}
    >
      <Icon name={dictation.isListening ? "graphic_eq" : "mic"} size={15} />
      {dictation.isListening
        ? tx.listening
        : dictation.isStarting
          ? tx.starting
          : tx.voice}
    </button>
  );
}
