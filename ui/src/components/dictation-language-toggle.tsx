import { textsIn } from "../lib/i18n";
import type { UiLanguage } from "../lib/records";
import { useDictationLanguage } from "../hooks/use-dictation-language";
import { DICTATION_LANGUAGE_TEXT } from "./dictation-texts";
import { SegmentedToggle } from "./ui/segmented-toggle";

// The dictation button's language: Bangla or English, saved in the settings at once.
export function DictationLanguageToggle({
  language,
  className,
  segmentClassName,
}: {
  language: UiLanguage;
  className?: string;
  segmentClassName?: string;
}) {
  const tx = textsIn(language, DICTATION_LANGUAGE_TEXT);
  const { value, save } = useDictationLanguage();
  return (
    <SegmentedToggle
      aria-label={tx.dictationLanguage}
      size="sm"
      value={value}
      onValueChange={save}
      className={className}
      options={[
        { value: "bangla", label: "বাং", title: tx.dictateInBangla, className: segmentClassName },
        { value: "english", label: "EN", title: tx.dictateInEnglish, className: segmentClassName },
      ]}
    />
  );
}
