// The Studio screen's state: the text being refined and its result from the store, the
// automatic run after a pause in typing, dictation and in-place Bangla typing in its field,
// and the tool buttons' actions.
import { useCallback, useEffect, useRef, useState } from "react";
import { textsIn, uiLanguageOf } from "../../lib/i18n";
import { readText } from "../../lib/clipboard";
import { errorText } from "../../lib/native";
import { useCopied } from "../../lib/use-copied";
import { useAppStore } from "../../store/app-store";
import { useDictationLanguage } from "../../hooks/use-dictation-language";
import { useLiveDictation } from "../../hooks/use-live-dictation";
import { usePhoneticSwitch } from "../../hooks/use-phonetic-switch";
import { useInPlaceComposition } from "../../hooks/use-phonetic-field";
import { AUTO_RUN_MS, scheduleAutoRun, studioMode } from "./studio-modes";
import { STUDIO_TEXT } from "./studio-texts";

const COPIED_MS = 1600;

export function useStudioPage() {
  const settings = useAppStore((s) => s.settings);
  const inputText = useAppStore((s) => s.inputText);
  const outputText = useAppStore((s) => s.outputText);
  const humanizeReport = useAppStore((s) => s.humanizeReport);
  const activeMode = useAppStore((s) => s.activeMode);
  const isLoading = useAppStore((s) => s.isLoading);
  const error = useAppStore((s) => s.error);
  const setInputText = useAppStore((s) => s.setInputText);
  const runTransform = useAppStore((s) => s.runTransform);
  const humanizeOutput = useAppStore((s) => s.humanizeOutput);
  const applyToApp = useAppStore((s) => s.applyToApp);
  const language = uiLanguageOf(settings);
  const tx = textsIn(language, STUDIO_TEXT);
  const mode = studioMode(activeMode);
  const { hint, save: setVoiceLanguage } = useDictationLanguage();

  const field = useRef<HTMLTextAreaElement | null>(null);
  const [copiedKey, copy] = useCopied(COPIED_MS, "Could not copy the result:");
  const copied = copiedKey !== null;
  const [humanizing, setHumanizing] = useState(false);

  useEffect(
    () =>
      scheduleAutoRun(inputText, AUTO_RUN_MS, () => useAppStore.getState().isLoading, () => void runTransform()),
    [inputText, activeMode, runTransform],
  );

  const placeCaret = useCallback((caret: number) => {
    requestAnimationFrame(() => {
      const el = field.current;
      if (!el) return;
      el.focus();
      el.setSelectionRange(caret, caret);
    });
  }, []);

  const [phoneticOn, setPhoneticOn] = usePhoneticSwitch("quarlen_phonetic_enabled");
  const phonetic = useInPlaceComposition({ field, enabled: phoneticOn, setText: setInputText });

  const dictation = useLiveDictation({
    field,
    value: inputText,
    onInsert: (value, caret) => {
      phonetic.onOtherChange();
      setInputText(value);
      placeCaret(caret);
    },
    uiLanguage: language,
    languageHint: hint,
  });

  const swap = () => {
    phonetic.onOtherChange();
    setVoiceLanguage(hint === "bn" ? "english" : "bangla");
    const { inputText: input, outputText: output } = useAppStore.getState();
    if (output !== "") useAppStore.setState({ inputText: output, outputText: input });
  };

  const paste = async () => {
    try {
      const text = await readText();
      if (text === "") return;
      phonetic.onOtherChange();
      setInputText(text);
      placeCaret(text.length);
    } catch (failure) {
      console.error("Could not read clipboard:", errorText(failure));
    }
  };

  const humanize = async () => {
    if (outputText.trim() === "" || isLoading || humanizing) return;
    setHumanizing(true);
    try {
      await humanizeOutput();
    } finally {
      setHumanizing(false);
    }
  };

  const shownInput = dictation.previewValue ?? inputText;
  const languageName = (l: "bn" | "en") => (l === "bn" ? "বাংলা" : tx.english);
  const hasResult = outputText !== "" && error === null;

  return {
       inputText, outputText, humanizeReport, isLoading, error, setInputText, applyToApp, language, tx,
       mode, hint, copy, copied, humanizing, phoneticOn, setPhoneticOn, phonetic, dictation,
       setVoiceLanguage, swap, paste, humanize, shownInput, languageName, hasResult, field,
  };
}

export type StudioState = ReturnType<typeof useStudioPage>;
