// The language live dictation listens for, from the settings, and saving a new one.
import { errorText } from "../lib/native";
import { useAppStore } from "../store/app-store";

export type DictationLanguage = "bangla" | "english";

export function useDictationLanguage() {
  const english = useAppStore((s) => s.settings?.voice_primary_language === "english");
  const updateSettings = useAppStore((s) => s.updateSettings);
  const value: DictationLanguage = english ? "english" : "bangla";
  const save = (voice_primary_language: DictationLanguage) =>
    void updateSettings({ voice_primary_language }).catch((error: unknown) =>
      console.error("Could not save the dictation language:", errorText(error)),
    );
  return { value, hint: english ? ("en" as const) : ("bn" as const), save };
}
