import { Icon } from "./icon";
import { Button } from "./ui/button";
import { cn } from "../lib/cn";
import { textsIn } from "../lib/i18n";
import type { UiLanguage } from "../lib/records";
import type { LiveDictationHandle } from "../hooks/use-live-dictation";
import { DICTATION_BUTTON_TEXT } from "./dictation-texts";

// The composer tools' voice button: starts or stops live dictation into its field.
export function DictationButton({ dictation, language }: { dictation: LiveDictationHandle; language: UiLanguage }) {
  const tx = textsIn(language, DICTATION_BUTTON_TEXT);
  return (
    <Button
      variant="ghost"
      size="sm"
      onClick={dictation.toggle}
      title={tx.liveVoiceDictation}
      className={cn(
        "h-auto gap-1.5 rounded-lg py-1.5",
        dictation.isListening ? "bg-ember/10 text-ember hover:bg-ember/10 hover:text-ember" : "text-text-muted",
      )}
    >
      <Icon name={dictation.isListening ? "graphic_eq" : "mic"} size={15} />
      {dictation.isListening ? tx.listening : dictation.isStarting ? tx.starting : tx.voice}
    </Button>
  );
}
